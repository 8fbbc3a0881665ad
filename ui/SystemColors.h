#pragma once

// The desktop colours that the forms name (clWindow, clBtnFace, …), fixed to
// the classic scheme so that the program looks the same on every desktop.

#include <QColor>

namespace SystemColors {

inline const QColor clWindow{255, 255, 255};
inline const QColor clWindowText{0, 0, 0};
inline const QColor clBtnFace{240, 240, 240};
inline const QColor clBtnHighlight{255, 255, 255};
inline const QColor clBtnShadow{160, 160, 160};
inline const QColor clHighlightText{255, 255, 255};
inline const QColor clWhite{255, 255, 255};

} // namespace SystemColors
