#include "ui/MessageBoxes.h"

#include "ui/TApplication.h"

#include <QFont>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {
namespace {

const QString &Title()
{
    static const QString title = QStringLiteral("Внимание!");
    return title;
}

// The window's fonts: its labels' for the text, its buttons' for the buttons.
QFont WindowFont(const char *family)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(15);
    return font;
}

// A box of the program's look; its buttons are added by the caller.
class Box : public QMessageBox {
public:
    Box(QWidget *parent, Icon icon, const QString &title, const QString &text)
        : QMessageBox(icon, title, text, NoButton, parent)
    {
        setFont(WindowFont("Segoe UI Semilight"));
    }

    QPushButton *Add(const QString &caption, ButtonRole role)
    {
        QPushButton *button = addButton(caption, role);
        button->setFont(WindowFont("Segoe UI"));
        return button;
    }
};

void Show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    Box box(parent, icon, title, text);
    // Qt's own "OK" is Latin even in its Russian texts.
    box.setDefaultButton(box.Add(QStringLiteral("ОК"), QMessageBox::AcceptRole));
    box.exec();
}

} // namespace

void Inform(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Information, Title(), text);
}

void Warn(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Warning, Title(), text);
}

void Critical(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Critical, Title(), text);
}

void ReportError(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Critical, TApplication::Title(), text);
}

bool Confirm(QWidget *parent, const QString &text, const QString &accept)
{
    Box box(parent, QMessageBox::Question, Title(), text);
    QPushButton *yes = box.Add(accept, QMessageBox::AcceptRole);
    QPushButton *cancel = box.Add(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace MessageBoxes
