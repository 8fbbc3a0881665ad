#pragma once

// The program's icon: drawn from its SVG at any size, so that it stays sharp
// on screens scaled to 150 % or 200 %, and the hand-made 16, 32 and 48 pixel
// images at exactly those sizes.

#include <QIcon>

QIcon ProgramIcon();
