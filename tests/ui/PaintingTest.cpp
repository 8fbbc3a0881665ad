#include "ScreenFixture.h"

#include "ui/ConnectionsView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

namespace {

class PaintingTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Profile("A", "SA", "a:211");
        Profile("B", "SB", "b:211");
        Start();
    }
    QImage Shot() const { return window->grab().toImage(); }
    // A pixel of `widget`, at a point given in its own coordinates.
    QColor At(const QImage &shot, const QWidget *widget, QPoint point) const
    {
        return shot.pixelColor(widget->mapTo(window.get(), point));
    }
};

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

TEST_F(PaintingTest, ButtonsAreFlatFacesInsideTwoPixelOutlines)
{
    const QImage shot = Shot();
    const struct {
        const char *button;
        QColor face, outline;
    } cases[] = {
        {"btAddConfiguration", Rgb(0, 153, 51), Rgb(0, 102, 51)},
        {"btEditConnection", Rgb(255, 165, 91), Rgb(81, 81, 81)},
        {"btDeliteConnection", Rgb(255, 0, 0), Rgb(81, 81, 81)},
    };
    for (const auto &c : cases) {
        const FlatButton *button = ListButton(c.button);
        const int right = button->width() - 1, bottom = button->height() - 1;
        for (const QPoint outline : {QPoint(0, 0), QPoint(1, 1), QPoint(right, bottom), QPoint(right - 1, 16),
                                     QPoint(20, bottom - 1)})
            EXPECT_EQ(At(shot, button, outline), c.outline) << c.button << " outline at " << outline.x() << "," << outline.y();
        for (const QPoint face : {QPoint(2, 2), QPoint(4, 16), QPoint(right - 2, bottom - 2)})
            EXPECT_EQ(At(shot, button, face), c.face) << c.button << " face at " << face.x() << "," << face.y();
    }
}

TEST_F(PaintingTest, TheEditorsButtonsToo)
{
    Click(ListButton("btAddConfiguration"));
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, EditorButton("btAddConfiguration"), QPoint(1, 1)), Rgb(0, 102, 51));
    EXPECT_EQ(At(shot, EditorButton("btAddConfiguration"), QPoint(4, 16)), Rgb(0, 153, 51));
    EXPECT_EQ(At(shot, EditorButton("btCancel"), QPoint(1, 1)), Rgb(107, 107, 107));
    EXPECT_EQ(At(shot, EditorButton("btCancel"), QPoint(4, 16)), Rgb(179, 179, 179));
    // The outline colour is kept in the panel's colour once it has been painted.
    EXPECT_EQ(Editor()->Color(), Rgb(107, 107, 107));
}

TEST_F(PaintingTest, AHotButtonTakesItsHotFaceAndKeepsItsOutline)
{
    FlatButton *edit = ListButton("btEditConnection");
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(edit, &enter);
    ASSERT_EQ(edit->State(), cxbsHot);
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, edit, QPoint(4, 16)), Rgb(255, 192, 140));
    EXPECT_EQ(At(shot, edit, QPoint(0, 0)), Rgb(81, 81, 81));
    EXPECT_EQ(edit->TextColor(cxbsHot), Rgb(255, 255, 255));
}

TEST_F(PaintingTest, ADisabledConfirmButtonIsOutlinedGrey)
{
    FlatButton *add = ListButton("btAddConfiguration");
    add->setEnabled(false);
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, add, QPoint(1, 1)), Rgb(107, 107, 107));
    EXPECT_EQ(At(shot, add, QPoint(4, 16)), Rgb(240, 240, 240));
}

TEST_F(PaintingTest, SelectedRowIsBlueAndTheOthersGrey)
{
    SelectEntry(1);
    const QImage shot = Shot();
    const QWidget *viewport = View()->viewport();
    const QRect first = View()->visualRect(View()->model()->index(0, 0));
    const QRect second = View()->visualRect(View()->model()->index(1, 0));
    // Near the right end of both lines, where no text reaches.
    for (const int y : {first.top() + 2, first.bottom() - 2})
        EXPECT_EQ(At(shot, viewport, QPoint(first.right() - 2, y)), Rgb(229, 229, 229));
    for (const int y : {second.top() + 2, second.bottom() - 2})
        EXPECT_EQ(At(shot, viewport, QPoint(second.right() - 2, y)), Rgb(102, 153, 255));
}

TEST_F(PaintingTest, HeadingIsUnderlinedByOnePixel)
{
    const QImage shot = Shot();
    const QWidget *heading = List()->findChild<QWidget *>(QStringLiteral("Panel1"));
    EXPECT_EQ(At(shot, heading, QPoint(10, 24)), Rgb(105, 105, 105));
    EXPECT_EQ(At(shot, heading, QPoint(heading->width() - 11, 24)), Rgb(105, 105, 105));
    EXPECT_EQ(At(shot, heading, QPoint(heading->width() - 10, 24)), Rgb(229, 229, 229));
    EXPECT_EQ(At(shot, heading, QPoint(9, 24)), Rgb(229, 229, 229));
    EXPECT_EQ(At(shot, heading, QPoint(200, 23)), Rgb(229, 229, 229));
    EXPECT_EQ(At(shot, heading, QPoint(200, 25)), Rgb(229, 229, 229));
}
