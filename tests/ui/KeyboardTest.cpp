// The window without a mouse: Tab on both screens, Enter and Escape in the
// editor, type-to-find in the list, and the focus shown on the buttons.

#include "ScreenFixture.h"

#include "platform/FileSystem.h"
#include "ui/ConnectionsView.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

class KeyboardTest : public ScreenTest {
protected:
    // The window, active: the keyboard goes to it.
    void StartActive()
    {
        Start();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    static QWidget *Focus() { return QApplication::focusWidget(); }
    // The focus's object names, the current one and after each of `steps`
    // presses of Tab (or Shift+Tab).
    static QStringList Walk(int steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QStringList seen{Focus()->objectName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(Focus(), Qt::Key_Tab, modifiers);
            seen << Focus()->objectName();
        }
        return seen;
    }
    void Fill(const QString &connection, const QString &scheme, const QString &server)
    {
        Type(EditorField("eConnectionName"), connection);
        Type(EditorField("eSchemeName"), scheme);
        Type(EditorField("eAppServerAddress"), server);
    }
    std::string Path(const std::string &name) const { return folders.profileFolder() + "/" + name + ".ini"; }
    QString CurrentName() const { return View()->currentIndex().data(Qt::DisplayRole).toString(); }
};

} // namespace

TEST_F(KeyboardTest, TabGoesRoundTheListScreenAndNeverIntoTheHiddenPanel)
{
    Profile("A", "SA", "a:211");
    StartActive();
    View()->setFocus();
    EXPECT_EQ(Walk(4), (QStringList{"tvConnections", "btAddConfiguration", "btEditConnection", "btDeliteConnection",
                                    "tvConnections"}));
    EXPECT_EQ(Walk(4, Qt::ShiftModifier), (QStringList{"tvConnections", "btDeliteConnection", "btEditConnection",
                                                       "btAddConfiguration", "tvConnections"}));
}

TEST_F(KeyboardTest, TabStaysInsideTheEditorPanelAndPassesOverThePortField)
{
    Profile("A", "SA", "a:211");
    StartActive();
    View()->setFocus();
    QTest::keyClick(Focus(), Qt::Key_Tab);   // "Добавить"
    QTest::keyClick(Focus(), Qt::Key_Space);
    ASSERT_TRUE(Editor()->isVisible());
    const QStringList ring{"eConnectionName", "eSchemeName", "eAppServerAddress", "btAddConfiguration", "btCancel"};
    EXPECT_EQ(Walk(5), ring + QStringList{"eConnectionName"});
    QStringList back = ring;
    std::reverse(back.begin() + 1, back.end());
    EXPECT_EQ(Walk(5, Qt::ShiftModifier), back + QStringList{"eConnectionName"});
    EXPECT_FALSE(EditorField("eEventerPort")->isVisible());
    // Escape closes the panel and the keyboard is back on "Добавить".
    QTest::keyClick(Focus(), Qt::Key_Escape);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(Focus(), ListButton("btAddConfiguration"));
}

TEST_F(KeyboardTest, EnterSavesAsOkAndEscapeCancels)
{
    const std::string office = Profile("Office", "MAIN", "srv:211");
    StartActive();
    View()->setFocus();

    // Enter in any field is "ОК".
    Click(ListButton("btAddConfiguration"));
    Fill(QStringLiteral("Филиал"), QStringLiteral("ФИЛ"), QStringLiteral("f:211"));
    EditorField("eSchemeName")->setFocus();
    QTest::keyClick(EditorField("eSchemeName"), Qt::Key_Return);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(ReadFileBytes(Path("Филиал")), ProfileBytes("f:211", "", "", "ФИЛ"));

    // With a field empty, Enter gets the same notice as "ОК" and the panel stays.
    Click(ListButton("btAddConfiguration"));
    Type(EditorField("eConnectionName"), QStringLiteral("Пусто"));
    const SeenBox box = AnswerBoxDuring([this] { QTest::keyClick(EditorField("eConnectionName"), Qt::Key_Enter); });
    EXPECT_EQ(box.text, QStringLiteral("Заполните все поля!"));
    EXPECT_TRUE(Editor()->isVisible());

    // Escape is "Отмена": nothing written, the fields emptied.
    Fill(QStringLiteral("Пусто"), QStringLiteral("P"), QStringLiteral("p:1"));
    QTest::keyClick(EditorField("eAppServerAddress"), Qt::Key_Escape);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_FALSE(FileSystem::FileExists(Path("Пусто")));
    EXPECT_TRUE(EditorField("eConnectionName")->text().isEmpty());

    // Enter on a focused button presses that button: "Отмена" saves nothing.
    Click(ListButton("btEditConnection"));
    Type(EditorField("eAppServerAddress"), QStringLiteral("changed:1"));
    window->activateWindow();
    EditorButton("btCancel")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(EditorButton("btCancel"), Qt::Key_Return);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(ReadFileBytes(office), ProfileBytes("srv:211", "", "7000", "MAIN"));
}

TEST_F(KeyboardTest, TypingFindsAConnectionByItsNameNotBySchemeAndDeleteIsNotBound)
{
    // Every entry's line begins "MAIN - ", so only the connection name tells them apart.
    for (const char *name : {"Alpha", "Beta", "Bravo", "Gamma", "Архив"})
        Profile(name, "MAIN", "srv:211");
    StartActive();
    View()->setFocus();
    const struct {
        QString typed;
        QString found;
    } cases[] = {
        {QStringLiteral("g"), QStringLiteral("Gamma")},
        {QStringLiteral("br"), QStringLiteral("Bravo")},
        {QStringLiteral("B"), QStringLiteral("Beta")},
        {QStringLiteral("а"), QStringLiteral("Архив")},
        {QStringLiteral("m"), QStringLiteral("Архив")},   // "MAIN" is no connection's name: nothing moves
    };
    // A pause longer than this starts a new search.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(300);
    for (const auto &c : cases) {
        QTest::qWait(400);
        for (const QChar letter : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(View(), &press);
        }
        EXPECT_EQ(CurrentName(), c.found) << c.typed.toStdString();
    }
    QApplication::setKeyboardInputInterval(interval);
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(Entries().size(), 5);
    EXPECT_TRUE(FileSystem::FileExists(Path("Архив")));
}

TEST_F(KeyboardTest, TheKeyboardsButtonHasADottedInnerLineAndAClickedOneNot)
{
    Profile("A", "SA", "a:211");
    StartActive();
    FlatButton *edit = ListButton("btEditConnection");
    // On the dotted line, 3 pixels in from the top edge, some pixels take the
    // caption's colour (white); none do without the keyboard's focus.
    auto dots = [&] {
        const QImage shot = window->grab().toImage();
        int white = 0;
        for (int x = 4; x < edit->width() - 4; ++x)
            white += shot.pixelColor(edit->mapTo(window.get(), QPoint(x, 3))) == QColor(255, 255, 255);
        return white;
    };
    EXPECT_EQ(dots(), 0);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_GT(dots(), 20);
    View()->setFocus();
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dots(), 0);
}
