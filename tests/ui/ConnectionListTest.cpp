#include "ScreenFixture.h"

#include "platform/FileSystem.h"
#include "ui/ConnectionsView.h"

#include <QTest>

#include <filesystem>

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

class ConnectionListTest : public ScreenTest {
protected:
    void Save(const QString &connection, const QString &scheme, const QString &server)
    {
        Type(EditorField("eConnectionName"), connection);
        Type(EditorField("eSchemeName"), scheme);
        Type(EditorField("eAppServerAddress"), server);
        Click(EditorButton("btAddConfiguration"));
    }
    std::string Path(const std::string &name) const { return folders.profileFolder() + "/" + name + ".ini"; }
};

} // namespace

TEST_F(ConnectionListTest, StartShowsTheProfilesAndTheActiveCaption)
{
    const std::string office = Profile("Office", "MAIN", "srv:211");
    Profile("Branch", "BR", "10.0.0.5:211");
    SetPointer(office);
    Start();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("BR - Branch | 10.0.0.5:211"),
                                      QStringLiteral("MAIN - Office | srv:211")}));
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: MAIN - Office"));
    EXPECT_FALSE(Editor()->isVisible());
    // The first entry is the catalogue's current record and is shown selected.
    EXPECT_EQ(View()->currentIndex().row(), 0);
}

TEST_F(ConnectionListTest, StartWithoutActiveProfileShowsTheEmptyCaption)
{
    Profile("Office", "MAIN", "srv:211");
    Start();
    EXPECT_EQ(Status(), QStringLiteral("текущая схема:  - "));
}

TEST_F(ConnectionListTest, StartWithAnEmptySharedFolderBringsTheOldProfiles)
{
    WriteFileBytes(folders.legacyFolder() + "/Config.ini", ProfileBytes("old:211", "", "7000", "OLD"));
    WriteFileBytes(folders.legacyFolder() + "/Other.ini", ProfileBytes("o:211", "", "7000", "OTH"));
    Start();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("OLD - Config | old:211"), QStringLiteral("OTH - Other | o:211")}));
    EXPECT_EQ(Pointer(), Path("Config"));
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: OLD - Config"));
}

TEST_F(ConnectionListTest, StartWithAnyIniEntryDoesNotMigrate)
{
    WriteFileBytes(folders.legacyFolder() + "/Config.ini", ProfileBytes("old:211", "", "7000", "OLD"));
    WriteFileBytes(folders.profileFolder() + "/notes.ini", "[Other]\r\nX=1\r\n");
    Start();
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(FileSystem::FileExists(Path("Config")));
    EXPECT_EQ(Pointer(), "");
}

TEST_F(ConnectionListTest, AddWritesANewProfileAndLeavesThePointer)
{
    const std::string office = Profile("Office", "MAIN", "srv:211");
    SetPointer(office);
    Start();
    Click(ListButton("btAddConfiguration"));
    ASSERT_TRUE(Editor()->isVisible());
    EXPECT_TRUE(EditorField("eConnectionName")->hasFocus());
    Save(QStringLiteral("Филиал"), QStringLiteral("ФИЛ"), QStringLiteral("10.0.0.5:211"));

    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(ReadFileBytes(Path("Филиал")), ProfileBytes("10.0.0.5:211", "", "", "ФИЛ"));
    EXPECT_EQ(Pointer(), office);
    // The status line names the active connection, not the one just saved.
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: MAIN"));
    EXPECT_EQ(Entries().size(), 2);
}

TEST_F(ConnectionListTest, EditInPlaceKeepsTheHiddenPortAndEventAddress)
{
    const std::string office = Profile("Office", "MAIN", "srv:211", "7000", "events:5000");
    Start();
    Click(ListButton("btEditConnection"));
    EXPECT_EQ(EditorField("eConnectionName")->text(), QStringLiteral("Office"));
    EXPECT_EQ(EditorField("eSchemeName")->text(), QStringLiteral("MAIN"));
    EXPECT_EQ(EditorField("eAppServerAddress")->text(), QStringLiteral("srv:211"));
    EXPECT_EQ(Editor()->filepath(), office);
    Type(EditorField("eAppServerAddress"), QStringLiteral("new:211"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_EQ(ReadFileBytes(office), ProfileBytes("new:211", "events:5000", "7000", "MAIN"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("MAIN - Office | new:211")});
}

TEST_F(ConnectionListTest, RenamingTheActiveConnectionMovesThePointerToTheNewFile)
{
    const std::string office = Profile("Office", "MAIN", "srv:211");
    SetPointer(office);
    Start();
    Click(ListButton("btEditConnection"));
    Type(EditorField("eConnectionName"), QStringLiteral("Head"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_FALSE(FileSystem::FileExists(office));
    EXPECT_EQ(ReadFileBytes(Path("Head")), ProfileBytes("srv:211", "", "7000", "MAIN"));
    EXPECT_EQ(Pointer(), Path("Head"));
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: MAIN"));
}

TEST_F(ConnectionListTest, EditingAnotherProfileWithTheActiveSchemeNameLeavesThePointer)
{
    Profile("A", "SAME", "a:211");
    const std::string active = Profile("B", "SAME", "b:211");
    SetPointer(active);
    Start();
    ASSERT_EQ(View()->currentIndex().row(), 0);   // A
    Click(ListButton("btEditConnection"));
    Type(EditorField("eConnectionName"), QStringLiteral("A2"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_TRUE(FileSystem::FileExists(Path("A2")));
    EXPECT_EQ(Pointer(), active);
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: SAME"));
}

TEST_F(ConnectionListTest, CancelThenAddCreatesANewProfileAndLeavesTheEditedOne)
{
    const std::string office = Profile("Office", "MAIN", "srv:211");
    SetPointer(office);
    Start();
    Click(ListButton("btEditConnection"));
    Click(EditorButton("btCancel"));
    EXPECT_FALSE(Editor()->isVisible());
    Click(ListButton("btAddConfiguration"));
    EXPECT_TRUE(EditorField("eConnectionName")->text().isEmpty());
    Save(QStringLiteral("New"), QStringLiteral("N"), QStringLiteral("n:211"));
    EXPECT_EQ(ReadFileBytes(office), ProfileBytes("srv:211", "", "7000", "MAIN"));
    EXPECT_EQ(ReadFileBytes(Path("New")), ProfileBytes("n:211", "", "", "N"));
    EXPECT_EQ(Pointer(), office);
}

TEST_F(ConnectionListTest, SavingOverAnotherProfileAsksFirst)
{
    const std::string office = Profile("Office", "MAIN", "srv:211");
    const std::string branch = Profile("Branch", "BR", "b:211");
    Start();

    // A new connection named like an existing profile: Escape answers
    // "Отмена", which writes nothing.
    Click(ListButton("btAddConfiguration"));
    Type(EditorField("eConnectionName"), QStringLiteral("Office"));
    Type(EditorField("eSchemeName"), QStringLiteral("X"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("x:1"));
    SeenBox box = ClickAndAnswer(EditorButton("btAddConfiguration"), kEscape);
    EXPECT_EQ(box.title, QStringLiteral("Внимание!"));
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.text, QStringLiteral("Соединение «Office» уже существует. Заменить его?"));
    EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("Заменить"), QStringLiteral("Отмена")}));
    EXPECT_EQ(box.answer, QStringLiteral("Отмена"));
    EXPECT_EQ(ReadFileBytes(office), ProfileBytes("srv:211", "", "7000", "MAIN"));
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(EditorField("eSchemeName")->text(), QStringLiteral("X"));

    // "Заменить" goes ahead.
    box = ClickAndAnswer(EditorButton("btAddConfiguration"), QStringLiteral("Заменить"));
    EXPECT_FALSE(box.title.isEmpty());
    EXPECT_EQ(ReadFileBytes(office), ProfileBytes("x:1", "", "", "X"));
    EXPECT_FALSE(Editor()->isVisible());

    // A rename onto another profile asks too; saving under its own name never does.
    SelectEntry(0);   // Branch
    Click(ListButton("btEditConnection"));
    Type(EditorField("eConnectionName"), QStringLiteral("Office"));
    box = ClickAndAnswer(EditorButton("btAddConfiguration"), QStringLiteral("Отмена"));
    EXPECT_FALSE(box.title.isEmpty());
    EXPECT_TRUE(FileSystem::FileExists(branch));
    Click(EditorButton("btCancel"));
    Click(ListButton("btEditConnection"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_FALSE(Editor()->isVisible());
}

TEST_F(ConnectionListTest, ASaveThatCannotWriteIsReportedAndThePanelStays)
{
    Profile("Office", "MAIN", "srv:211");
    Start();
    Click(ListButton("btAddConfiguration"));
    std::filesystem::remove_all(folders.profileFolder());
    Type(EditorField("eConnectionName"), QStringLiteral("New"));
    Type(EditorField("eSchemeName"), QStringLiteral("N"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("n:211"));
    const SeenBox box = ClickAndAnswer(EditorButton("btAddConfiguration"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    // The store's message, and the reason in the program's language.
    EXPECT_EQ(box.text, QStringLiteral("Unable to write to ") + Q(Path("New")) + QStringLiteral("\nфайл или папка не найдены"));
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(EditorField("eConnectionName")->text(), QStringLiteral("New"));
}

TEST_F(ConnectionListTest, ANameThatIsNotAFileNameIsRefusedWithItsReason)
{
    Start();
    Click(ListButton("btAddConfiguration"));
    Type(EditorField("eConnectionName"), QStringLiteral("../escape"));
    Type(EditorField("eSchemeName"), QStringLiteral("N"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("n:211"));
    const SeenBox box = ClickAndAnswer(EditorButton("btAddConfiguration"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.text.contains(QStringLiteral("Название соединения"))) << box.text.toStdString();
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(folders.commonAppData() + "/Tolmar7/escape.ini"));
}

TEST_F(ConnectionListTest, DoubleClickActivatesWithoutReloading)
{
    Profile("A", "SA", "a:211");
    const std::string b = Profile("B", "SB", "b:211");
    Start();
    DoubleClickEntry(1);
    EXPECT_EQ(Pointer(), b);
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: SB"));
    EXPECT_EQ(View()->currentIndex().row(), 1);
    // Enter on an entry does the same.
    SelectEntry(0);
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(Pointer(), Path("A"));
}

TEST_F(ConnectionListTest, DeletingTheActiveConnectionActivatesTheFirstLeft)
{
    Profile("A", "SA", "a:211");
    const std::string b = Profile("B", "SB", "b:211");
    Profile("C", "SC", "c:211");
    SetPointer(b);
    Start();
    SelectEntry(1);
    Click(ListButton("btDeliteConnection"));
    EXPECT_FALSE(FileSystem::FileExists(b));
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_EQ(Pointer(), Path("A"));
    EXPECT_EQ(List()->activeScheme, Q(Path("A")));
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: SA"));
}

TEST_F(ConnectionListTest, DeletingAnotherConnectionLeavesThePointer)
{
    // C is active and B becomes the first entry: a pointer that moved would show.
    const std::string a = Profile("A", "SA", "a:211");
    Profile("B", "SB", "b:211");
    const std::string c = Profile("C", "SC", "c:211");
    SetPointer(c);
    Start();
    SelectEntry(0);
    Click(ListButton("btDeliteConnection"));
    EXPECT_FALSE(FileSystem::FileExists(a));
    EXPECT_EQ(Pointer(), c);
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: SC"));
}

TEST_F(ConnectionListTest, DeletingTheLastConnectionEmptiesTheList)
{
    const std::string a = Profile("A", "SA", "a:211");
    SetPointer(a);
    Start();
    Click(ListButton("btDeliteConnection"));
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_TRUE(List()->activeScheme.isEmpty());
    EXPECT_EQ(Pointer(), a);   // nothing left to point at
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: "));
    // "Удалить" on the empty list deletes nothing and renews the line.
    Click(ListButton("btDeliteConnection"));
    EXPECT_EQ(Pointer(), a);
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: "));
}

TEST_F(ConnectionListTest, ADeleteThatTheFileSystemRefusesIsToldAndChangesNothing)
{
    const std::string a = Profile("A", "SA", "a:211");
    const std::string b = Profile("B", "SB", "b:211");
    SetPointer(b);
    Start();
    // Listed as a file, but a folder by the time it is deleted.
    std::filesystem::remove(a);
    std::filesystem::create_directory(a);
    const SeenBox box = ClickAndAnswer(ListButton("btDeliteConnection"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Не удалось удалить соединение «A»"))) << box.text.toStdString();
    EXPECT_EQ(Pointer(), b);
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: SB - B"));
}
