#pragma once

// The program's icon: the hand-made 16, 32 and 48 pixel images, and the SVG
// for every other size, so that it stays sharp on screens scaled to 150 % or
// 200 %. Loading the SVG renderer costs a few milliseconds that the window's
// first paint need not wait for: the images come at once, the SVG once the
// window has been drawn.

class QWidget;

// Sets the application's icon from the images now, and from the SVG and the
// images after the first paint of `window` (a window not yet shown).
void SetProgramIcon(QWidget *window);
