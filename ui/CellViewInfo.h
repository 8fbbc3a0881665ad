#pragma once

// One cell of a list entry as a cell drawing hook sees it: where it is,
// whether its row is selected, and how its value is to be painted. The hook
// may change the colours and then have the cell painted.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

struct CellViewInfo {
    int Row = -1;
    int Line = 0;              // which line of the entry, from 0
    bool Selected = false;
    QRect Bounds;
    QString Text;
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor Background;
    QColor TextColor;

    // Paints the background and the value, cut with an ellipsis when too long.
    void Paint(QPainter &canvas) const;
};
