#include "ui/UShemeSwitcherMain.h"

#include "ui/TApplication.h"
#include "ui/UConnectionList.h"
#include "ui_UShemeSwitcherMain.h"

#include <QAccessibleWidget>
#include <QLayout>
#include <QScreen>

namespace {

// A screen reader knows the program's window as a window (a frame), not as
// a plain panel, which is all Qt tells of a QWidget of its own.
QAccessibleInterface *WindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TfrmShemeSwitcherMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TfrmShemeSwitcherMain::TfrmShemeSwitcherMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::TfrmShemeSwitcherMain>())
{
    static const bool accessibleAsWindow = (QAccessible::installFactory(WindowAccessible), true);
    Q_UNUSED(accessibleAsWindow);
    ui->setupUi(this);
    setWindowTitle(TApplication::Title());
    FormCreate(this);
}

TfrmShemeSwitcherMain::~TfrmShemeSwitcherMain() = default;

void TfrmShemeSwitcherMain::FormCreate(QObject *)
{
    frConnectionList = new TfrConnectionList(this);
    frConnectionList->setObjectName(QStringLiteral("frConnectionList"));
    layout()->addWidget(frConnectionList);
}

void TfrmShemeSwitcherMain::showEvent(QShowEvent *event)
{
    // Centred on its screen when it is first shown, never moved after.
    if (!centred_) {
        centred_ = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}
