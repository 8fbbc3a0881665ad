#include "ui/Panel.h"

#include <QPaintEvent>
#include <QPainter>

Panel::Panel(QWidget *parent)
    : QWidget(parent)
{
}

void Panel::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void Panel::paintEvent(QPaintEvent *event)
{
    if (!color_.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), color_);
}

void Panel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}
