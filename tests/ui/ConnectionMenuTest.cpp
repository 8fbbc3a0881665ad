// The context menu of an entry: its items, and what each does.

#include "ScreenFixture.h"

#include "platform/FileSystem.h"
#include "ui/ConnectionsView.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class ConnectionMenuTest : public ScreenTest {
protected:
    std::string Path(const std::string &name) const { return folders.profileFolder() + "/" + name + ".ini"; }
};

// Takes the URLs the desktop is asked to open, instead of the file manager.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl &url) { opened << url; }
};

const QStringList kItems{"Сделать активным", "Изменить", "Создать копию", "Удалить", "Открыть папку соединений"};

} // namespace

TEST_F(ConnectionMenuTest, ActivateEditAndDeleteActOnTheEntryClicked)
{
    Profile("A", "SA", "a:211");
    const std::string b = Profile("B", "SB", "b:211");
    Profile("C", "SC", "c:211");
    Start();
    EXPECT_EQ(ChooseInMenu(1, QStringLiteral("Сделать активным")), kItems);
    EXPECT_EQ(Pointer(), b);
    EXPECT_EQ(Status(), QStringLiteral("текущая схема: SB"));

    ChooseInMenu(2, QStringLiteral("Изменить"));
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(EditorField("eConnectionName")->text(), QStringLiteral("C"));
    Click(EditorButton("btCancel"));

    // The Menu key opens it on the current entry.
    SelectEntry(0);
    ChooseInMenu(-1, QStringLiteral("Удалить"));
    EXPECT_FALSE(FileSystem::FileExists(Path("A")));
    EXPECT_EQ(Entries().size(), 2);
}

TEST_F(ConnectionMenuTest, ACopyOpensAsANewConnectionUnderAFreeName)
{
    const std::string office = Profile("Office", "MAIN", "srv:211", "7000", "events:5000");
    Start();
    const struct {
        const char *existing;   // made before the copy
        const char *name;       // the copy's
    } cases[] = {{nullptr, "Office (копия)"}, {"Office (копия)", "Office (копия 2)"}, {"Office (копия 2)", "Office (копия 3)"}};
    for (const auto &c : cases) {
        if (c.existing)
            Profile(c.existing, "OTHER", "o:1");
        SelectEntry(0);
        ASSERT_EQ(View()->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Office"));
        ChooseInMenu(-1, QStringLiteral("Создать копию"));
        ASSERT_TRUE(Editor()->isVisible());
        EXPECT_EQ(EditorField("eConnectionName")->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(EditorField("eSchemeName")->text(), QStringLiteral("MAIN"));
        EXPECT_EQ(EditorField("eAppServerAddress")->text(), QStringLiteral("srv:211"));
        EXPECT_TRUE(Editor()->filepath().empty());
        Click(EditorButton("btCancel"));
    }
    // Saved, it is a new profile with every value of the original; the original stays.
    ChooseInMenu(0, QStringLiteral("Создать копию"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("copy:211"));
    Click(EditorButton("btAddConfiguration"));
    EXPECT_EQ(ReadFileBytes(Path("Office (копия 3)")), ProfileBytes("copy:211", "events:5000", "7000", "MAIN"));
    EXPECT_EQ(ReadFileBytes(office), ProfileBytes("srv:211", "events:5000", "7000", "MAIN"));
}

TEST_F(ConnectionMenuTest, OffTheEntriesOnlyTheFolderOpensAndIntoTheFileManager)
{
    Profile("A", "SA", "a:211");
    Start();
    UrlCatcher catcher;
    QStringList disabled;
    for (int i = 0; i < 4; ++i)
        disabled << QStringLiteral("(%1)").arg(kItems[i]);
    EXPECT_EQ(ChooseInMenu(-2, QStringLiteral("Открыть папку соединений")), disabled + QStringList{kItems[4]});
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folders.profileFolder()))});
    // Escape closes the menu and does nothing.
    ChooseInMenu(0);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_TRUE(FileSystem::FileExists(Path("A")));
}

#include "ConnectionMenuTest.moc"
