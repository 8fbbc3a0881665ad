// The window on a folder that others change too: what another process adds,
// changes, removes or activates shows without losing the user's place; an
// edit that someone overtook asks before it overwrites; failures are told.

#include "ScreenFixture.h"

#include "ui/ConnectionsView.h"
#include "ui/FolderFollower.h"
#include "ui/TDataSource.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

class SharedFolderScreenTest : public ScreenTest {
protected:
    std::string Path(const std::string &name) const { return folders.profileFolder() + "/" + name + ".ini"; }

    // Runs a shell command in a process of its own, as another user's
    // program or another window would change the folder.
    void Elsewhere(const std::string &command)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Q(command)}), 0) << command;
    }
    // A profile written elsewhere the way the store writes: whole, then renamed into place.
    std::string ProfileCommand(const std::string &name, const std::string &scheme, const std::string &server)
    {
        return "printf '[Tolmar]\\r\\nRegNode=Tolmar7\\r\\nServAddr=" + server
            + "\\r\\nEventEvAddr=\\r\\nEventPort=7000\\r\\nSchemeName=" + scheme + "\\r\\n' > '"
            + folders.profileFolder() + "/." + name + ".tmp' && mv '" + folders.profileFolder() + "/." + name
            + ".tmp' '" + Path(name) + "'";
    }
    // Waits (a guard against a hang, not a measure) until the list shows `entries`.
    bool ListShows(const QStringList &entries, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return Entries() == entries; }, ms);
    }
    std::string CurrentFile() const
    {
        return View()->DataSource()->ValueAt(View()->currentIndex().row(), "FILENAME");
    }
};

} // namespace

TEST_F(SharedFolderScreenTest, ChangesMadeElsewhereShowAndTheSelectionStays)
{
    Profile("A", "SA", "a");
    const std::string b = Profile("B", "SB", "b");
    const std::string c = Profile("C", "SC", "c");
    Start();
    SelectEntry(2);
    ASSERT_EQ(CurrentFile(), c);

    Elsewhere(ProfileCommand("0", "S0", "zero") + " && rm '" + Path("A") + "'");
    Elsewhere(ProfileCommand("B", "SB", "moved"));
    ASSERT_TRUE(ListShows({QStringLiteral("S0 - 0 | zero"), QStringLiteral("SB - B | moved"),
                           QStringLiteral("SC - C | c")}))
        << Entries().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CurrentFile(), c);

    // Another window makes B the active one: the status line follows.
    Elsewhere("mkdir -p '" + std::filesystem::path(folders.registryFile()).parent_path().string() + "' && printf '"
              "Windows Registry Editor Version 5.00\\n\\n[HKEY_CURRENT_USER\\\\SOFTWARE\\\\TOLMAR\\\\TOLMAR7]\\n"
              "\"Tolmar7ActiveConfiguration\"=\"" + b + "\"\\n' > '" + folders.registryFile() + ".new' && mv '"
              + folders.registryFile() + ".new' '" + folders.registryFile() + "'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == QStringLiteral("текущая схема: SB"); }, 5000))
        << Status().toStdString();
}

TEST_F(SharedFolderScreenTest, TheTopEntryStaysWhenAnEntryComesAbove)
{
    for (int i = 10; i < 50; ++i)
        Profile("P" + std::to_string(i), "S", "s");
    Start();
    View()->scrollTo(View()->model()->index(20, 0), QAbstractItemView::PositionAtTop);
    const std::string top = View()->DataSource()->ValueAt(View()->indexAt(QPoint(0, 0)).row(), "FILENAME");
    ASSERT_EQ(top, Path("P30"));
    Elsewhere(ProfileCommand("00", "S", "s"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Entries().size() == 41; }, 5000));
    EXPECT_EQ(View()->DataSource()->ValueAt(View()->indexAt(QPoint(0, 0)).row(), "FILENAME"), top);
}

TEST_F(SharedFolderScreenTest, WhileTheEditorIsOpenTheListWaitsAndCatchesUp)
{
    Profile("A", "SA", "a");
    Start();
    Click(ListButton("btAddConfiguration"));
    Elsewhere(ProfileCommand("B", "SB", "b"));
    QTest::qWait(3 * 150 + 200);   // several batches' time: nothing may come
    EXPECT_EQ(Entries().size(), 1);
    Click(EditorButton("btCancel"));
    EXPECT_TRUE(ListShows({QStringLiteral("SA - A | a"), QStringLiteral("SB - B | b")}));
}

TEST_F(SharedFolderScreenTest, ABurstIsReadOnceNotFileByFile)
{
    Profile("A", "SA", "a");
    Start();
    int rowsInserted = 0;
    int resets = 0;
    QObject::connect(View()->model(), &QAbstractItemModel::rowsInserted, [&] { ++rowsInserted; });
    QObject::connect(View()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Prepared beside, then copied in at once, as an administrator does.
    const std::string staging = folders.root() + "/staging";
    Elsewhere("mkdir '" + staging + "' && i=0; while [ $i -lt 600 ]; do printf '[Tolmar]\\r\\nSchemeName=S\\r\\n' > '"
              + staging + "/p'$i'.ini'; i=$((i+1)); done; cp '" + staging + "'/*.ini '" + folders.profileFolder() + "/'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Entries().size() == 601; }, 10000)) << Entries().size();
    EXPECT_LE(rowsInserted, FolderFollower::kBurst) << "the burst was replayed file by file";
    EXPECT_GE(resets, 1);
}

TEST_F(SharedFolderScreenTest, AnEditOvertakenElsewhereAsksBeforeItWrites)
{
    const std::string b = Profile("B", "SB", "b");
    Start();

    // Changed meanwhile: "Отмена" keeps the panel and the other's change.
    Click(ListButton("btEditConnection"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("mine"));
    Elsewhere(ProfileCommand("B", "SB", "theirs"));
    SeenBox box = ClickAndAnswer(EditorButton("btAddConfiguration"), QStringLiteral("Отмена"));
    EXPECT_EQ(box.text, QStringLiteral("Соединение «B» изменено в другом окне или другим пользователем. "
                                       "Сохранить ваши изменения поверх?"));
    EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("Сохранить"), QStringLiteral("Отмена")}));
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(ReadFileBytes(b), ProfileBytes("theirs", "", "7000", "SB"));
    box = ClickAndAnswer(EditorButton("btAddConfiguration"), QStringLiteral("Сохранить"));
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(ReadFileBytes(b), ProfileBytes("mine", "", "7000", "SB"));

    // Deleted meanwhile: saving makes it again.
    ASSERT_TRUE(ListShows({QStringLiteral("SB - B | mine")}));
    Click(ListButton("btEditConnection"));
    Elsewhere("rm '" + b + "'");
    box = ClickAndAnswer(EditorButton("btAddConfiguration"), QStringLiteral("Сохранить"));
    EXPECT_TRUE(box.text.contains(QStringLiteral("удалено"))) << box.text.toStdString();
    EXPECT_EQ(ReadFileBytes(b), ProfileBytes("mine", "", "7000", "SB"));
}

TEST_F(SharedFolderScreenTest, AnEditKeepsTheKeysTheListDoesNotShow)
{
    // Three keys: the list shows no port for it, the file holds one.
    const std::string path = Path("Office");
    WriteFileBytes(path, "[Tolmar]\r\nSchemeName=MAIN\r\nServAddr=srv\r\nEventPort=9000\r\n");
    Start();
    Click(ListButton("btEditConnection"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("new"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_EQ(ReadFileBytes(path), "[Tolmar]\r\nSchemeName=MAIN\r\nServAddr=new\r\nEventPort=9000\r\n"
                                   "RegNode=Tolmar7\r\nEventEvAddr=\r\n");
}

TEST_F(SharedFolderScreenTest, ANameThatIsNotUtf8NamesItsOwnFileToTheEnd)
{
    // "Офис" in Windows-1251, as a profile copied from Windows is named.
    const std::string path = folders.profileFolder() + "/\xCE\xF4\xE8\xF1.ini";
    WriteFileBytes(path, ProfileBytes("srv", "", "7000", "MAIN"));
    Start();
    Click(ListButton("btEditConnection"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("new"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_EQ(FolderEntries(folders.profileFolder()), std::vector<std::string>{"\xCE\xF4\xE8\xF1.ini"});
    EXPECT_EQ(ReadFileBytes(path), ProfileBytes("new", "", "7000", "MAIN"));
}

TEST_F(SharedFolderScreenTest, APointerThatCannotBeWrittenIsToldAndTheStatusStaysTrue)
{
    Profile("A", "SA", "a");
    // No write stops root; a folder in the registry file's place stops everyone.
    std::filesystem::create_directories(folders.registryFile());
    Start();
    const SeenBox box = AnswerBoxDuring([&] { DoubleClickEntry(0); });
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, Q("Не удалось сохранить активное соединение в файле «" + folders.registryFile()
                          + "»: на этом месте находится папка."));
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: "));
}

TEST_F(SharedFolderScreenTest, LocksHeldElsewhereCostASaveTwoSecondsInAll)
{
    const std::string a = Profile("A", "SA", "a");
    SetPointer(a);
    Start();
    // Another program holds both folders' locks and never lets go.
    const std::string registryFolder = std::filesystem::path(folders.registryFile()).parent_path().string();
    QProcess holder;
    holder.start(QStringLiteral("flock"), {Q(folders.profileFolder()), QStringLiteral("flock"), Q(registryFolder),
                                          QStringLiteral("sleep"), QStringLiteral("60")});
    auto held = [](const std::string &folder) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return busy;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return held(folders.profileFolder()) && held(registryFolder); }, 5000));

    // The active connection renamed: the save takes the profile folder's
    // lock, the pointer that follows it the registry folder's; one action,
    // one wait.
    Click(ListButton("btEditConnection"));
    Type(EditorField("eConnectionName"), QStringLiteral("B"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("new"));
    QElapsedTimer clock;
    clock.start();
    Click(EditorButton("btAddConfiguration"));
    const qint64 waited = clock.elapsed();
    holder.kill();
    holder.waitForFinished();
    EXPECT_GE(waited, 1500) << "the locks were not waited for at all";
    EXPECT_LT(waited, 3500) << "each lock waited on its own";
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(ReadFileBytes(Path("B")), ProfileBytes("new", "", "7000", "SA"));
    EXPECT_EQ(Pointer(), Path("B"));
}

TEST_F(SharedFolderScreenTest, ANameIsCheckedBeforeAnyQuestion)
{
    // A file whose name no connection may have, as if made by hand.
    Profile("a\x01" "b", "S", "s");
    Start();
    Click(ListButton("btAddConfiguration"));
    EditorField("eConnectionName")->setText(QStringLiteral("a\x01" "b"));
    Type(EditorField("eSchemeName"), QStringLiteral("S"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("s"));
    const SeenBox box = ClickAndAnswer(EditorButton("btAddConfiguration"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text, QStringLiteral("Название соединения не может содержать управляющие символы."));
}

TEST_F(SharedFolderScreenTest, AFolderThatMayNotBeTrustedIsToldAndNothingIsWrittenThere)
{
    const std::string a = Profile("A", "SA", "a");
    // Open to everyone without the sticky bit: anybody could replace a profile.
    ASSERT_EQ(::chmod(folders.profileFolder().c_str(), 0777), 0);
    const SeenBox atStart = AnswerBoxDuring([&] { Start(); });
    EXPECT_EQ(atStart.icon, QMessageBox::Warning);
    EXPECT_TRUE(atStart.text.contains(Q("sudo install -d -o root -g root -m 1777 " + folders.profileFolder())))
        << atStart.text.toStdString();
    EXPECT_EQ(Entries().size(), 1);   // still listed

    Click(ListButton("btEditConnection"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("new"));
    const SeenBox onSave = ClickAndAnswer(EditorButton("btAddConfiguration"));
    EXPECT_EQ(onSave.icon, QMessageBox::Critical);
    EXPECT_EQ(onSave.text, atStart.text);
    EXPECT_EQ(ReadFileBytes(a), ProfileBytes("a", "", "7000", "SA"));
    Click(EditorButton("btCancel"));
    const SeenBox onDelete = ClickAndAnswer(ListButton("btDeliteConnection"));
    EXPECT_EQ(onDelete.text, atStart.text);
    EXPECT_TRUE(std::filesystem::exists(a));
}
