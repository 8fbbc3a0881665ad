#pragma once

// The outline colours of the program's buttons.

#include "ui/FlatButton.h"

#include <QColor>

namespace ButtonOutlines {

// "ОК" and "Добавить": dark green, grey while disabled.
inline QColor Confirm(TcxButtonState state)
{
    return state == cxbsDisabled ? QColor(107, 107, 107) : QColor(0, 102, 51);
}

// "Изменить" and "Удалить", in every state.
inline const QColor kEdit{81, 81, 81};

// "Отмена" and "Назад": kept in the owning frame's colour (0x206B6B6B, whose
// top byte the drawing ignores).
inline const QColor kCancel = QColor::fromRgb(0x6B6B6B);

} // namespace ButtonOutlines
