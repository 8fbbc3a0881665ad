// The window on a real display (a virtual X server), where the window
// manager's view of it matters: the titles that the X server holds for each
// window, the size in the screen's pixels at 100 %, 150 % and 200 %
// (QT_SCALE_FACTOR, set by the test's runner), captions whole at those
// scales, and the icon drawn at the screen's density.

#include "ScreenFixture.h"

#include "app/ProgramIcon.h"
#include "ui/MessageBoxes.h"
#include "ui/TApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace {

xcb_connection_t *X()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(X(), xcb_intern_atom(X(), 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The title the X server holds for a window: what a window manager shows.
QString XTitle(const QWidget *widget)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        X(), xcb_get_property(X(), 0, widget->winId(), Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 1024), nullptr);
    QString title;
    if (reply)
        title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return title;
}

// The size of a window in the screen's pixels.
QSize XSize(const QWidget *widget)
{
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(X(), xcb_get_geometry(X(), widget->winId()), nullptr);
    const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
    std::free(reply);
    return size;
}

double ScaleFactor()
{
    const char *factor = std::getenv("QT_SCALE_FACTOR");
    return factor && *factor ? std::atof(factor) : 1.0;
}

class DesktopTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_NE(X(), nullptr) << "runs on an X server (tests/ui/desktop-session.sh)";
        Profile("Office", "MAIN", "srv:211");
    }

    // What the X server and Qt hold for the box that `show` opens.
    struct ShownBox {
        QString xTitle;
        QStringList buttons;
        QFont textFont, buttonFont;
    };
    ShownBox Box(const std::function<void()> &show)
    {
        ShownBox seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            seen.xTitle = XTitle(box);
            seen.textFont = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->font();
            for (QAbstractButton *button : box->buttons()) {
                seen.buttons << button->text();
                seen.buttonFont = button->font();
            }
            box->buttons().constLast()->click();
        });
        poll.start(20);
        show();
        return seen;
    }
};

// The face pixels between a button's caption and its outline, on each side:
// the ink of a caption too wide for its button runs into the outline.
void ExpectCaptionInside(const QImage &shot, const QRect &button, const QColor &face, const char *name)
{
    const double scale = shot.devicePixelRatio();
    const int outline = qRound(2 * scale);
    const QRect device(qRound(button.left() * scale), qRound(button.top() * scale), qRound(button.width() * scale),
                       qRound(button.height() * scale));
    const QRect inside = device.adjusted(outline + 1, outline + 1, -outline - 1, -outline - 1);
    int left = inside.right(), right = inside.left(), top = inside.bottom(), bottom = inside.top();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (shot.pixelColor(x, y) == face)
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    ASSERT_LE(left, right) << name << ": no caption drawn";
    EXPECT_GE(left - inside.left(), outline) << name;
    EXPECT_GE(inside.right() - right, outline) << name;
    EXPECT_GE(top - inside.top(), 1) << name;
    EXPECT_GE(inside.bottom() - bottom, 1) << name;
}

} // namespace

TEST_F(DesktopTest, BoxesAreTitledAsTheProgramSaysAndWrittenInItsFonts)
{
    Start();
    EXPECT_EQ(XTitle(window.get()), QStringLiteral("Редактор соединений"));
    QWidget *parent = window.get();
    const struct {
        std::function<void()> show;
        QString title;
        QStringList buttons;
    } cases[] = {
        {[&] { MessageBoxes::Inform(parent, QStringLiteral("Заполните все поля!")); }, QStringLiteral("Внимание!"), {QStringLiteral("ОК")}},
        {[&] { MessageBoxes::Warn(parent, QStringLiteral("Нет")); }, QStringLiteral("Внимание!"), {QStringLiteral("ОК")}},
        {[&] { MessageBoxes::Critical(parent, QStringLiteral("Нет")); }, QStringLiteral("Внимание!"), {QStringLiteral("ОК")}},
        {[&] { MessageBoxes::Confirm(parent, QStringLiteral("Заменить?"), QStringLiteral("Заменить")); },
         QStringLiteral("Внимание!"), {QStringLiteral("Заменить"), QStringLiteral("Отмена")}},
        {[&] { MessageBoxes::Confirm(parent, QStringLiteral("Сохранить?"), QStringLiteral("Сохранить")); },
         QStringLiteral("Внимание!"), {QStringLiteral("Сохранить"), QStringLiteral("Отмена")}},
        {[&] { TApplication::ShowException(QStringLiteral("Unable to write to /x")); }, QStringLiteral("Редактор соединений"),
         {QStringLiteral("ОК")}},
    };
    for (const auto &c : cases) {
        const ShownBox box = Box(c.show);
        EXPECT_EQ(box.xTitle, c.title);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.textFont.family(), QStringLiteral("Segoe UI Semilight"));
        EXPECT_EQ(box.textFont.pixelSize(), 15);
        EXPECT_EQ(box.buttonFont.family(), QStringLiteral("Segoe UI"));
    }
    // "ОК" is the Cyrillic letters.
    EXPECT_EQ(QStringLiteral("ОК").at(0).unicode(), 0x041E);
}

TEST_F(DesktopTest, ScaledTheWindowKeepsItsSizeItsCaptionsAndASharpIcon)
{
    const double scale = ScaleFactor();
    Start();
    EXPECT_EQ(window->size(), QSize(370, 420));
    EXPECT_DOUBLE_EQ(window->devicePixelRatioF(), scale);
    EXPECT_EQ(XSize(window.get()), QSize(qRound(370 * scale), qRound(420 * scale)));

    // Every caption whole: the buttons' inside their outlines, the labels' without an ellipsis.
    auto check = [&](QWidget *panel) {
        const QImage shot = window->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(qRound(370 * scale), qRound(420 * scale)));
        for (FlatButton *button : panel->findChildren<FlatButton *>()) {
            if (!button->isVisible())
                continue;
            ExpectCaptionInside(shot, QRect(button->mapTo(window.get(), QPoint()), button->size()),
                                button->FaceColor(button->State()), qPrintable(button->text()));
        }
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const int room = label->contentsRect().width() - 2 * label->margin();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room) << qPrintable(label->text());
        }
    };
    check(List());
    Click(ListButton("btAddConfiguration"));
    check(Editor());

    // The icon is drawn for the screen's pixels, not blown up from 48, once
    // the window has been drawn.
    SetProgramIcon(window.get());
    window->update();
    QTest::qWait(100);
    const QPixmap icon = window->windowIcon().pixmap(QSize(48, 48), scale);
    EXPECT_EQ(icon.size(), QSize(qRound(48 * scale), qRound(48 * scale))) << "is the SVG icon engine (libqt6svg6) there?";
}
