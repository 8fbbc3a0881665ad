// add, edit, delete, activate: the window's rules for saving, renaming,
// deleting (the pointer repaired) and activating, from the command line.

#include "CliFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using WriteCommandsTest = CliTest;

ino_t InodeOf(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(WriteCommandsTest, AddWritesTheProfileAsTheWindowDoesAndReplacesOnlyWhenAsked)
{
    CliResult result = Run({"add", "Office", "--scheme", "MAIN", "--server", "srv:211", "--event-address", "ev",
                            "--event-port", "7000"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «Office» добавлено.\n");
    EXPECT_EQ(ReadFileBytes(PathOf("Office")), StoredText("MAIN", "srv:211", "7000", "ev"));
    // Adding makes nothing active.
    EXPECT_FALSE(std::filesystem::exists(PointerFile()));

    const FolderSnapshot before = Snapshot();
    result = Run({"add", "Office", "--scheme", "OTHER", "--server", "x"});
    EXPECT_TRUE(Exited(result, 1));
    EXPECT_EQ(result.err, "tolmar7-connections: Соединение «Office» уже существует. Чтобы заменить его, "
                          "добавьте --replace.\n");
    EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));

    result = Run({"add", "Office", "--scheme", "OTHER", "--server", "x", "--replace"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «Office» заменено.\n");
    EXPECT_EQ(ReadFileBytes(PathOf("Office")), StoredText("OTHER", "x"));
}

TEST_F(WriteCommandsTest, EditChangesOnlyWhatIsGivenAndKeepsEveryOtherKeyAndSection)
{
    const std::string before = "; kept\r\n[Before]\r\nx=1\r\n[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=old:1\r\n"
                               "EventEvAddr=ev\r\nEventPort=7000\r\nSchemeName=MAIN\r\nExtra=keep\r\n[After]\r\ny=2\r\n";
    Profile("Office", before);
    CliResult result = Run({"edit", "Office", "--server", "new:2"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «Office» изменено.\n");
    std::string expected = before;
    expected.replace(expected.find("old:1"), 5, "new:2");
    EXPECT_EQ(ReadFileBytes(PathOf("Office")), expected);

    // The same values again: nothing is written, not even the same bytes.
    const ino_t inode = InodeOf(PathOf("Office"));
    result = Run({"edit", "Office", "--server", "new:2", "--scheme", "MAIN"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «Office» уже такое: ничего не записано.\n");
    EXPECT_EQ(InodeOf(PathOf("Office")), inode);

    // An empty value may be given on purpose; a required one may not be emptied.
    ASSERT_TRUE(Exited(Run({"edit", "Office", "--event-address", ""}), 0));
    expected.replace(expected.find("EventEvAddr=ev"), 14, "EventEvAddr=");
    EXPECT_EQ(ReadFileBytes(PathOf("Office")), expected);
    result = Run({"edit", "Office", "--scheme", ""});
    EXPECT_TRUE(Exited(result, 1));
    EXPECT_NE(result.err.find("не могут быть пустыми"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileBytes(PathOf("Office")), expected);
}

TEST_F(WriteCommandsTest, RenameCarriesEverythingOverAndThePointerFollowsTheActiveProfile)
{
    Profile("Office", StoredText("MAIN", "srv") + "Extra=keep\r\n");
    Profile("Branch", "BR", "br");
    SetPointer(PathOf("Office"));

    CliResult result = Run({"edit", "Office", "--rename", "Head"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «Office» переименовано в «Head».\nАктивное соединение: «Head».\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf("Office")));
    EXPECT_EQ(ReadFileBytes(PathOf("Head")), StoredText("MAIN", "srv") + "Extra=keep\r\n");
    EXPECT_EQ(Pointer(), PathOf("Head"));

    // Onto another connection's name: only with --replace.
    const FolderSnapshot before = Snapshot();
    result = Run({"edit", "Branch", "--rename", "Head"});
    EXPECT_TRUE(Exited(result, 1));
    EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));
    result = Run({"edit", "Branch", "--rename", "Head", "--replace"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «Branch» переименовано в «Head».\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf("Branch")));
    EXPECT_EQ(Pointer(), PathOf("Head"));
}

TEST_F(WriteCommandsTest, DeleteRemovesEveryNamedProfileOrNoneAndRepairsThePointer)
{
    for (const char *name : {"A", "B", "C"})
        Profile(name, std::string("S") + name, "srv");
    SetPointer(PathOf("B"));

    // One unknown name: nothing goes.
    const FolderSnapshot before = Snapshot();
    CliResult result = Run({"delete", "C", "Nope"});
    EXPECT_TRUE(Exited(result, 1));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tolmar7-connections: Соединение «Nope» не найдено в папке «" + folder + "».\n");
    EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));

    // The active one goes: the pointer moves to the first left, as in the window.
    result = Run({"delete", "B", "C", "B"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Соединение «B» удалено.\nАктивное соединение: «A».\nСоединение «C» удалено.\n");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"A.ini"});
    EXPECT_EQ(Pointer(), PathOf("A"));
}

TEST_F(WriteCommandsTest, ActivateWritesThePointerFileAndNothingElse)
{
    Profile("A", "SA", "srv");
    const FolderSnapshot folderBefore(folder);
    CliResult result = Run({"activate", "A"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Активное соединение: «A».\n");
    EXPECT_EQ(ReadFileBytes(PointerFile()), "Windows Registry Editor Version 5.00\n\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n"
                                            "\"Tolmar7ActiveConfiguration\"=\"" + PathOf("A") + "\"\n");
    EXPECT_TRUE(FolderSnapshot::Same(folderBefore, FolderSnapshot(folder)));

    // A relative --folder still leaves the full path in the pointer.
    std::filesystem::remove(PointerFile());
    result = RunCli({{"--folder", "profiles/./", "activate", "A"}, "", home, false, root.path()});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(Pointer(), PathOf("A"));
}
