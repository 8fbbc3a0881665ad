#include "ScreenFixture.h"

#include "app/QuitOnSignals.h"
#include "ui/ConnectionsView.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFontInfo>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

using MainWindowTest = ScreenTest;

TEST_F(MainWindowTest, FixedWindowWithTheListFillingIt)
{
    Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Редактор соединений"));
    EXPECT_EQ(window->size(), QSize(370, 420));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(List()->geometry(), QRect(0, 0, 370, 420));
    // Heading 30, status 24 and buttons 46 leave the list 350 × 320 at (10, 30).
    EXPECT_EQ(View()->geometry().size(), QSize(350, 320));
    EXPECT_EQ(View()->mapTo(window.get(), QPoint(0, 0)), QPoint(10, 30));
    // The back bar is there for a host, never shown here.
    EXPECT_FALSE(List()->findChild<QWidget *>(QStringLiteral("pnlBack"))->isVisible());
}

TEST_F(MainWindowTest, EditorPanelCoversTheWholeScreenWhenShown)
{
    Start();
    Click(ListButton("btAddConfiguration"));
    EXPECT_EQ(Editor()->geometry(), List()->rect());
    const QWidget *fields = Editor()->findChild<QWidget *>(QStringLiteral("Panel8"));
    EXPECT_EQ(fields->geometry().height(), 30);
    EXPECT_EQ(fields->mapTo(Editor(), QPoint(0, 0)), QPoint(5, 30));
    // Each text field fills its holder.
    EXPECT_EQ(EditorField("eConnectionName")->geometry(), QRect(QPoint(0, 0), fields->size()));
    EXPECT_EQ(Editor()->findChild<QWidget *>(QStringLiteral("Panel5"))->height(), 48);
}

TEST_F(MainWindowTest, HeadingUnderlineKeepsItsMarginsOnResize)
{
    Start();
    QWidget *heading = List()->findChild<QWidget *>(QStringLiteral("Panel1"));
    QWidget *underline = List()->findChild<QWidget *>(QStringLiteral("Panel2"));
    EXPECT_EQ(underline->width(), heading->width() - 20);
    heading->resize(500, heading->height());
    EXPECT_EQ(underline->width(), 480);
}

TEST_F(MainWindowTest, FontsAreTheFormsOrTheirSubstitutesWithCyrillic)
{
    Start();
    const auto *heading = List()->findChild<QLabel *>(QStringLiteral("cxLabel2"));
    EXPECT_EQ(heading->font().pixelSize(), 15);
    EXPECT_EQ(heading->font().family(), QStringLiteral("Segoe UI Semilight"));
    // Whatever stands in for it can write the Russian captions.
    EXPECT_TRUE(QFontMetrics(heading->font()).inFont(QChar(0x0416)));   // Ж
}

TEST_F(MainWindowTest, QtsOwnTextsAreRussianInTheFirstMenuOfAField)
{
    Start();
    Click(ListButton("btAddConfiguration"));
    QLineEdit *field = EditorField("eConnectionName");
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &menuKey);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    menu->close();
    EXPECT_TRUE(texts.contains(QStringLiteral("Копировать"))) << texts.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainWindowTest, ASignalToEndLeavesTheEventLoopAsClosingTheWindowDoes)
{
    Start();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const QuitOnSignals quitOnSignals;
        // Log-out may come while a message box waits for an answer.
        QTimer::singleShot(0, [this] { MessageBoxes::Inform(window.get(), QStringLiteral("Ждёт ответа")); });
        QTimer::singleShot(50, [signal] { ::kill(::getpid(), signal); });
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        hang.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << signal;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The handlers that were there before are back.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
