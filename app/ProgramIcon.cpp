#include "app/ProgramIcon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>

namespace {

const int kImageSizes[] = {16, 32, 48};

QIcon Images(QIcon icon)
{
    for (const int size : kImageSizes)
        icon.addFile(QStringLiteral(":/icons/tolmar7-connection-editor-%1.png").arg(size), QSize(size, size));
    return icon;
}

// Waits for the window's first paint, then gives the application the icon
// drawn from the SVG, and goes.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            // After the paint under way has been flushed to the screen.
            QMetaObject::invokeMethod(this, [this] {
                // The SVG first: it decides the icon's engine, which draws
                // every size that no image is made for.
                QApplication::setWindowIcon(Images(QIcon(QStringLiteral(":/icons/tolmar7-connection-editor.svg"))));
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void SetProgramIcon(QWidget *window)
{
    QApplication::setWindowIcon(Images(QIcon()));
    new AfterFirstPaint(window);
}
