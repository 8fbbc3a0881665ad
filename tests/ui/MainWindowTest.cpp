#include "ScreenFixture.h"

#include "ui/ConnectionsView.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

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

TEST_F(MainWindowTest, QtsOwnTextsAreRussian)
{
    EXPECT_EQ(QApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}
