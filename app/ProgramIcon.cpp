#include "app/ProgramIcon.h"

QIcon ProgramIcon()
{
    // The SVG first: it decides the icon's engine, which draws every size
    // that no image below is made for.
    QIcon icon(QStringLiteral(":/icons/tolmar7-connection-editor.svg"));
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/tolmar7-connection-editor-%1.png").arg(size), QSize(size, size));
    return icon;
}
