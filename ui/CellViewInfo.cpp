#include "ui/CellViewInfo.h"

#include <QFontMetrics>
#include <QPainter>

void CellViewInfo::Paint(QPainter &canvas) const
{
    canvas.fillRect(Bounds, Background);
    if (Text.isEmpty())
        return;
    // A little room at both ends, as a grid cell keeps.
    const QRect area = Bounds.adjusted(3, 0, -3, 0);
    canvas.setFont(Font);
    canvas.setPen(TextColor);
    const QString shown = QFontMetrics(Font).elidedText(Text, Qt::ElideRight, area.width());
    canvas.drawText(area, int(Alignment) | Qt::TextSingleLine, shown);
}
