#include "StoreFixture.h"

#include "platform/FileSystem.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kExtraKeys = "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=old\r\nEventEvAddr=ev\r\n"
                               "EventPort=9\r\nSchemeName=OLD\r\nTimeout=30\r\n[Pool]\r\nSize=4\r\n";

} // namespace

using AddSchemeTest = StoreTest;

TEST_F(AddSchemeTest, NewConnectionWritesExactlyTheFiveKeys)
{
    const std::string path = store->AddScheme("Office", "MAIN", "A", "", "P", "");
    EXPECT_EQ(path, folders.profileFolder() + "/Office.ini");
    EXPECT_EQ(ReadFileBytes(path),
              "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=A\r\nEventEvAddr=\r\nEventPort=P\r\nSchemeName=MAIN\r\n");
}

TEST_F(AddSchemeTest, CyrillicValuesAreStoredAsUtf8WithoutMark)
{
    const std::string path = store->AddScheme("Офис", "СХЕМА", "сервер:211", "", "", "");
    EXPECT_EQ(ReadFileBytes(path), ProfileText("сервер:211", "", "", "СХЕМА"));
}

TEST_F(AddSchemeTest, NewConnectionNamedLikeAProfileReplacesItWhole)
{
    const std::string path = Profile("Office.ini", kExtraKeys);
    EXPECT_EQ(store->AddScheme("Office", "NEW", "B", "", "7", ""), path);
    EXPECT_EQ(ReadFileBytes(path), ProfileText("B", "", "7", "NEW"));
}

TEST_F(AddSchemeTest, EditInPlaceKeepsOtherKeysAndSections)
{
    const std::string path = Profile("Office.ini", kExtraKeys);
    EXPECT_EQ(store->AddScheme("Office", "MAIN", "A", "", "P", path), path);
    EXPECT_EQ(ReadFileBytes(path), "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=A\r\nEventEvAddr=\r\n"
                                   "EventPort=P\r\nSchemeName=MAIN\r\nTimeout=30\r\n[Pool]\r\nSize=4\r\n");
}

TEST_F(AddSchemeTest, SameFileSpeltOtherwiseIsAnEditInPlaceAndNeverDeleted)
{
    const std::string path = Profile("Office.ini", kExtraKeys);
    for (const std::string &spelling : {folders.profileFolder() + "//Office.ini",
                                        folders.profileFolder() + "/./Office.ini"}) {
        store->AddScheme("Office", "MAIN", "A", "", "P", spelling);
        ASSERT_TRUE(FileSystem::FileExists(path)) << spelling;
        EXPECT_NE(ReadFileBytes(path).find("Timeout=30"), std::string::npos);
        EXPECT_NE(ReadFileBytes(path).find("SchemeName=MAIN"), std::string::npos);
    }
}

TEST_F(AddSchemeTest, RenameWritesTheNewProfileWithEverythingAndDropsTheOld)
{
    const std::string old = Profile("Office.ini", kExtraKeys);
    const std::string path = store->AddScheme("Branch", "MAIN", "A", "", "P", old);
    EXPECT_EQ(path, folders.profileFolder() + "/Branch.ini");
    EXPECT_FALSE(FileSystem::FileExists(old));
    // Settings that the editor does not show come along.
    EXPECT_EQ(ReadFileBytes(path), "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=A\r\nEventEvAddr=\r\n"
                                   "EventPort=P\r\nSchemeName=MAIN\r\nTimeout=30\r\n[Pool]\r\nSize=4\r\n");
}

TEST_F(AddSchemeTest, RenameOntoAnotherProfileKeepsThatProfilesOtherKeys)
{
    const std::string old = Profile("Office.ini", kExtraKeys);
    const std::string branch = Profile("Branch.ini", "[Tolmar]\r\nSchemeName=B\r\nRetries=3\r\n");
    EXPECT_EQ(store->AddScheme("Branch", "MAIN", "A", "", "P", old), branch);
    EXPECT_FALSE(FileSystem::FileExists(old));
    EXPECT_EQ(ReadFileBytes(branch), "[Tolmar]\r\nSchemeName=MAIN\r\nRetries=3\r\nRegNode=Tolmar7\r\n"
                                     "ServAddr=A\r\nEventEvAddr=\r\nEventPort=P\r\n");
    store->GetDirectoryConfigurationListExt("");
    EXPECT_EQ(store->ConfigurationList()->RecordCount(), 1);
}

TEST_F(AddSchemeTest, ChangingOnlyTheLetterCaseRenamesTheFile)
{
    const std::string old = Profile("Office.ini", kExtraKeys);
    const std::string path = store->AddScheme("OFFICE", "MAIN", "A", "", "P", old);
    EXPECT_EQ(FileSystem::ExtractFileName(path), "OFFICE.ini");
    EXPECT_TRUE(FileSystem::FileExists(path));
    EXPECT_FALSE(FileSystem::FileExists(old));
}

TEST_F(AddSchemeTest, ProfileWithUpperCaseExtensionIsRenamedToIni)
{
    const std::string old = Profile("Office.INI", kExtraKeys);
    const std::string path = store->AddScheme("Office", "MAIN", "A", "", "P", old);
    EXPECT_EQ(path, folders.profileFolder() + "/Office.ini");
    EXPECT_FALSE(FileSystem::FileExists(old));
    EXPECT_NE(ReadFileBytes(path).find("Timeout=30"), std::string::npos);
}

TEST_F(AddSchemeTest, RenameKeepsTheOldFilesEncodingAndEveryOtherByte)
{
    const std::string old = Profile("Office.ini", ReadFileBytes(FixturePath("ini/cp1251.ini")));
    const std::string path = store->AddScheme("Север", "MAIN", "A", "", "P", old);
    // Windows-1251 throughout: the new keys are encoded like the lines around them.
    EXPECT_EQ(ReadFileBytes(path),
              "; \xCF\xF0\xEE\xF4\xE8\xEB\xFC \xF1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xFF\r\n"
              "[Tolmar]\r\n"
              "RegNode=Tolmar7\r\n"
              "Description=\xC1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0\xE8\xFF \"\xD1\xE5\xE2\xE5\xF0\"\r\n"
              "ServAddr=A\r\nEventEvAddr=\r\nEventPort=P\r\nSchemeName=MAIN\r\n"
              "[\xCF\xF0\xEE\xF7\xE5\xE5]\r\n"
              "\xCA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n");
    EXPECT_FALSE(FileSystem::FileExists(old));
}

TEST_F(AddSchemeTest, RenameOfAProfileAlreadyGoneWritesTheFiveKeys)
{
    const std::string path = store->AddScheme("Branch", "MAIN", "A", "", "P", folders.profileFolder() + "/Gone.ini");
    EXPECT_EQ(ReadFileBytes(path), ProfileText("A", "", "P", "MAIN"));
}

TEST_F(AddSchemeTest, FailedRenameLeavesTheOldProfileUntouched)
{
    const std::string old = Profile("Office.ini", kExtraKeys);
    // A folder where the new profile would go: the write cannot land.
    std::filesystem::create_directory(folders.profileFolder() + "/Branch.ini");
    EXPECT_THROW(
        {
            try {
                store->AddScheme("Branch", "MAIN", "A", "", "P", old);
            } catch (const EIniFileException &e) {
                EXPECT_STREQ(e.what(), ("Unable to write to " + folders.profileFolder() + "/Branch.ini").c_str());
                throw;
            }
        },
        EIniFileException);
    EXPECT_EQ(ReadFileBytes(old), kExtraKeys);
}

TEST_F(AddSchemeTest, MissingFolderRaisesAndCreatesNothing)
{
    std::filesystem::remove_all(folders.profileFolder());
    EXPECT_THROW(store->AddScheme("Office", "MAIN", "A", "", "P", ""), EIniFileException);
    EXPECT_FALSE(std::filesystem::exists(folders.profileFolder()));
}

TEST_F(AddSchemeTest, ConnectionNameIsAFileNameNeverAPath)
{
    Profile("Keep.ini", kExtraKeys);
    const auto before = FolderEntries(folders.profileFolder());
    for (const std::string &name : {std::string(), std::string("."), std::string(".."), std::string("../evil"),
                                    std::string("a/b"), std::string("a\\b"), std::string("tab\there"),
                                    std::string("line\nbreak"), std::string("\x01")}) {
        try {
            store->AddScheme(name, "MAIN", "A", "", "P", "");
            ADD_FAILURE() << "accepted «" << name << "»";
        } catch (const std::invalid_argument &e) {
            // The reason is told in the program's language.
            EXPECT_NE(std::string(e.what()).find("Название соединения"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(FolderEntries(folders.profileFolder()), before);
    EXPECT_FALSE(std::filesystem::exists(folders.commonAppData() + "/Tolmar7/evil.ini"));
}

TEST_F(AddSchemeTest, NamesThatAreFineAsFileNamesAreAccepted)
{
    for (const std::string &name : {std::string(" "), std::string(" padded "), std::string("Офис №1"),
                                    std::string("a.b"), std::string("...")}) {
        const std::string path = store->AddScheme(name, "S", "A", "", "", "");
        EXPECT_EQ(path, folders.profileFolder() + "/" + name + ".ini");
        EXPECT_TRUE(FileSystem::FileExists(path)) << name;
    }
}

TEST_F(AddSchemeTest, LineBreakInAValueIsRefusedAndTheProfileUnchanged)
{
    const std::string path = Profile("Office.ini", kExtraKeys);
    for (const std::string &value : {std::string("A\r\nSchemeName=EVIL"), std::string("A\nB"), std::string("A\rB")}) {
        EXPECT_THROW(store->AddScheme("Office", "MAIN", value, "", "P", path), std::invalid_argument);
        EXPECT_THROW(store->AddScheme("Fresh", value, "A", "", "P", ""), std::invalid_argument);
    }
    EXPECT_EQ(ReadFileBytes(path), kExtraKeys);
    EXPECT_FALSE(FileSystem::FileExists(folders.profileFolder() + "/Fresh.ini"));
}

TEST_F(AddSchemeTest, ReadOnlyProfileIsNotWritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const std::string path = Profile("Office.ini", kExtraKeys);
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(store->AddScheme("Office", "MAIN", "A", "", "P", path), EIniFileException);
    EXPECT_EQ(ReadFileBytes(path), kExtraKeys);
}

// Every user reads the shared folder's profiles: whatever the umask or the
// mode a profile had, a save leaves it readable by all, and gives nobody a
// write bit that the file did not have.
TEST_F(AddSchemeTest, ASavedProfileIsReadableByAllAndGainsNoWriteBit)
{
    const struct {
        int before;   // -1: a new profile
        mode_t umask;
        int after;
    } cases[] = {
        {-1, 022, 0644}, {-1, 077, 0644}, {-1, 002, 0644}, {0640, 077, 0644},
        {0600, 022, 0644}, {0664, 077, 0664}, {0666, 022, 0666},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.before << " umask " << c.umask);
        std::string path = folders.profileFolder() + "/Office.ini";
        if (c.before >= 0) {
            Profile("Office.ini", kExtraKeys);
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.before)), 0);
        }
        const mode_t old = ::umask(c.umask);
        path = store->AddScheme("Office", "MAIN", "A", "", "P", c.before >= 0 ? path : "");
        EXPECT_EQ(ModeOf(path), c.after);
        // A rename takes the old file's bits over.
        const std::string renamed = store->AddScheme("Branch", "MAIN", "A", "", "P", path);
        EXPECT_EQ(ModeOf(renamed), c.after);
        ::umask(old);
        std::filesystem::remove(renamed);
    }
}

TEST_F(AddSchemeTest, NoTemporaryFileIsLeftBeside)
{
    const std::string path = store->AddScheme("Office", "MAIN", "A", "", "P", "");
    store->AddScheme("Office", "MAIN", "B", "", "P", path);
    store->AddScheme("Branch", "MAIN", "B", "", "P", path);
    EXPECT_EQ(FolderEntries(folders.profileFolder()), std::vector<std::string>{"Branch.ini"});
}
