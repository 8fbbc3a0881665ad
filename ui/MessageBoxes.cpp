#include "ui/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {
namespace {

const QString &Title()
{
    static const QString title = QStringLiteral("Внимание!");
    return title;
}

void Show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, Title(), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void Inform(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Information, text);
}

void Warn(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Warning, text);
}

void Critical(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Critical, text);
}

bool Confirm(QWidget *parent, const QString &text, const QString &accept)
{
    QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace MessageBoxes
