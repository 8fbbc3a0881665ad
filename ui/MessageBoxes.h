#pragma once

// The program's message boxes, all made here: modal to the program's window,
// titled "Внимание!" like the editor's own box (the report of an error that
// stopped an action takes the program's title, as the desktop's default
// report of an error does), written in the window's fonts, with Russian
// buttons.

#include <QString>

class QWidget;

namespace MessageBoxes {

// A notice with the information icon and one button.
void Inform(QWidget *parent, const QString &text);
// Something did not happen, with the warning icon.
void Warn(QWidget *parent, const QString &text);
// An error that stopped an action, with the critical icon.
void Critical(QWidget *parent, const QString &text);
// The report of an error that escaped an action: the critical icon under
// the program's own title.
void ReportError(QWidget *parent, const QString &text);
// A question before an action goes ahead: true for `accept` (say "Заменить"),
// false for "Отмена", which is also what Enter and Escape choose.
bool Confirm(QWidget *parent, const QString &text, const QString &accept);

} // namespace MessageBoxes
