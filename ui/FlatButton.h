#pragma once

// A push button that takes a face and a caption colour for each of its states
// and lets its owner draw it through a hook, as the program's buttons are
// drawn: flat, with an outline of the owner's choosing.

#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>

class QPainter;

// The states in which a button is drawn.
enum TcxButtonState { cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled };

// What a drawing hook gets to know of the button.
struct ButtonViewInfo {
    QRect Bounds;
    QRect DropDownRect;       // always empty: no button of ours has a drop-down part
    TcxButtonState State = cxbsNormal;
    QColor FaceColor;         // for the state
    QColor TextColor;         // for the state
    QString Caption;
    bool Focused = false;     // the keyboard is on it: shown by a dotted inner line
};

class FlatButton : public QPushButton {
    Q_OBJECT
    // The colour settings by state, as the forms set them; an unset entry
    // falls back to the look's own colour for that state.
    Q_PROPERTY(QColor colorsDefault MEMBER colorsDefault_)
    Q_PROPERTY(QColor colorsNormal MEMBER colorsNormal_)
    Q_PROPERTY(QColor colorsHot MEMBER colorsHot_)
    Q_PROPERTY(QColor colorsPressed MEMBER colorsPressed_)
    Q_PROPERTY(QColor colorsDisabled MEMBER colorsDisabled_)
    Q_PROPERTY(QColor colorsDefaultText MEMBER colorsDefaultText_)
    Q_PROPERTY(QColor colorsNormalText MEMBER colorsNormalText_)
    Q_PROPERTY(QColor colorsHotText MEMBER colorsHotText_)
    Q_PROPERTY(QColor colorsPressedText MEMBER colorsPressedText_)
    Q_PROPERTY(QColor colorsDisabledText MEMBER colorsDisabledText_)
    // The caption's colour where no text entry applies (the font colour).
    Q_PROPERTY(QColor fontColor MEMBER fontColor_)

public:
    explicit FlatButton(QWidget *parent = nullptr);

    TcxButtonState State() const;
    QColor FaceColor(TcxButtonState state) const;
    QColor TextColor(TcxButtonState state) const;
    ButtonViewInfo ViewInfo() const;

    // The look's drawing of a button: the face colour with the look's thin
    // border, and the caption centred on one line (embossed when disabled)
    // in the painter's font.
    static void DrawButton(QPainter &canvas, const QRect &rect, const QString &caption,
                           TcxButtonState state, const QColor &face, const QColor &text);
    // A frame of `width` pixels along the inner edges of `rect`.
    static void DrawOutline(QPainter &canvas, const QRect &rect, const QColor &color, int width);
    // The program's own drawing of its buttons, shared by the forms' hooks:
    // the caption in "Segoe UI Semilight" at 11 pt, the flat face and caption
    // in the state's colours, and a 2-pixel outline in `outline`; a focused
    // button gets a 1-pixel dotted line just inside the outline.
    static void DrawFlat(QPainter &canvas, const ButtonViewInfo &info, const QColor &outline);

signals:
    // Asked at every paint; a handler that sets *AHandled draws the whole
    // button itself, otherwise the look draws it.
    void customDraw(QObject *Sender, QPainter *ACanvas, const ButtonViewInfo &AViewInfo, bool *AHandled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool hot_ = false;
    // Whether the focus came by the keyboard: a click gives the focus
    // without showing it, as on the desktop the program comes from.
    bool focusShown_ = true;
    QColor colorsDefault_, colorsNormal_, colorsHot_, colorsPressed_, colorsDisabled_;
    QColor colorsDefaultText_, colorsNormalText_, colorsHotText_, colorsPressedText_, colorsDisabledText_;
    QColor fontColor_;
};
