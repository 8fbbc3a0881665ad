#include "ui/FlatButton.h"

#include "ui/SystemColors.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

FlatButton::FlatButton(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

TcxButtonState FlatButton::State() const
{
    if (!isEnabled())
        return cxbsDisabled;
    if (isDown())
        return cxbsPressed;
    if (hot_)
        return cxbsHot;
    if (hasFocus() || isDefault())
        return cxbsDefault;
    return cxbsNormal;
}

QColor FlatButton::FaceColor(TcxButtonState state) const
{
    auto first = [](const QColor &a, const QColor &b) { return a.isValid() ? a : b; };
    switch (state) {
    case cxbsDefault:
        return first(colorsDefault_, SystemColors::clBtnFace);
    case cxbsNormal:
        return first(colorsNormal_, first(colorsDefault_, SystemColors::clBtnFace));
    case cxbsHot:
        return first(colorsHot_, first(colorsDefault_, SystemColors::clBtnFace));
    case cxbsPressed:
        return first(colorsPressed_, first(colorsHot_, first(colorsDefault_, SystemColors::clBtnFace)));
    case cxbsDisabled:
        return first(colorsDisabled_, SystemColors::clBtnFace);
    }
    return SystemColors::clBtnFace;
}

QColor FlatButton::TextColor(TcxButtonState state) const
{
    auto first = [](const QColor &a, const QColor &b) { return a.isValid() ? a : b; };
    const QColor font = first(fontColor_, SystemColors::clWindowText);
    switch (state) {
    case cxbsDefault:
        return first(colorsDefaultText_, font);
    case cxbsNormal:
        return first(colorsNormalText_, first(colorsDefaultText_, font));
    case cxbsHot:
        return first(colorsHotText_, SystemColors::clWindow);
    case cxbsPressed:
        return first(colorsPressedText_, SystemColors::clHighlightText);
    case cxbsDisabled:
        return first(colorsDisabledText_, SystemColors::clBtnShadow);
    }
    return font;
}

ButtonViewInfo FlatButton::ViewInfo() const
{
    ButtonViewInfo info;
    info.Bounds = rect();
    info.State = State();
    info.FaceColor = FaceColor(info.State);
    info.TextColor = TextColor(info.State);
    info.Caption = text();
    info.Focused = hasFocus() && focusShown_;
    return info;
}

void FlatButton::DrawButton(QPainter &canvas, const QRect &rect, const QString &caption,
                            TcxButtonState state, const QColor &face, const QColor &text)
{
    if (rect.isEmpty())
        return;
    canvas.fillRect(rect, face);
    // The look's one-pixel border; the owner's outline is drawn over it.
    canvas.setPen(state == cxbsDisabled ? SystemColors::clBtnShadow : face.darker(120));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    if (caption.isEmpty())
        return;
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (state == cxbsDisabled) {
        canvas.setPen(SystemColors::clBtnHighlight);
        canvas.drawText(rect.translated(1, 1), flags, caption);
        canvas.setPen(SystemColors::clBtnShadow);
    } else {
        canvas.setPen(text);
    }
    canvas.drawText(rect, flags, caption);
}

void FlatButton::DrawOutline(QPainter &canvas, const QRect &rect, const QColor &color, int width)
{
    if (rect.isEmpty())
        return;
    // A strip never reaches past the opposite edge of a rectangle too small for it.
    const int w = std::min(width, rect.width());
    const int h = std::min(width, rect.height());
    canvas.fillRect(QRect(rect.left(), rect.top(), rect.width(), h), color);
    canvas.fillRect(QRect(rect.left(), rect.bottom() - h + 1, rect.width(), h), color);
    canvas.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), color);
    canvas.fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()), color);
}

void FlatButton::DrawFlat(QPainter &canvas, const ButtonViewInfo &info, const QColor &outline)
{
    QFont font = canvas.font();
    font.setFamily(QStringLiteral("Segoe UI Semilight"));
    font.setPixelSize(15);   // 11 pt at 96 dpi
    canvas.setFont(font);
    const QRect rect = info.Bounds.adjusted(0, 0, -info.DropDownRect.width(), 0);
    DrawButton(canvas, rect, info.Caption, info.State, info.FaceColor, info.TextColor);
    DrawOutline(canvas, rect, outline, 2);
    if (info.Focused && rect.width() > 8 && rect.height() > 8) {
        QPen dots(info.TextColor, 1, Qt::DotLine);
        dots.setCosmetic(false);
        canvas.setPen(dots);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(rect.adjusted(3, 3, -4, -4));
    }
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setFont(font());
    const ButtonViewInfo info = ViewInfo();
    bool handled = false;
    emit customDraw(this, &canvas, info, &handled);
    if (!handled)
        DrawButton(canvas, info.Bounds, info.Caption, info.State, info.FaceColor, info.TextColor);
}

void FlatButton::enterEvent(QEnterEvent *event)
{
    hot_ = true;
    update();
    QPushButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent *event)
{
    hot_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void FlatButton::focusInEvent(QFocusEvent *event)
{
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        focusShown_ = false;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;   // the focus comes back as it was
    default:
        focusShown_ = true;
    }
    QPushButton::focusInEvent(event);
}

void FlatButton::changeEvent(QEvent *event)
{
    // A disabled button is never hot: it gets no leave event while disabled.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        hot_ = false;
    QPushButton::changeEvent(event);
}
