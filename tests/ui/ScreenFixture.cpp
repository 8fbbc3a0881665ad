#include "ScreenFixture.h"

#include "platform/Registry.h"
#include "ui/ConnectionsView.h"
#include "ui/TDataSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

const char *const kKey = "\\SOFTWARE\\TOLMAR\\TOLMAR7";
const char *const kValue = "Tolmar7ActiveConfiguration";
// How long a box may stay up unanswered: ClickAndAnswer answers within
// milliseconds, so only a box that nobody is going to answer stays this long.
constexpr qint64 kUnansweredBoxMs = 3000;

} // namespace

QStringList &ScreenWarnings()
{
    static QStringList warnings;
    return warnings;
}

std::string ProfileBytes(const std::string &server, const std::string &eventAddress, const std::string &port,
                         const std::string &scheme)
{
    return "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=" + server + "\r\nEventEvAddr=" + eventAddress
        + "\r\nEventPort=" + port + "\r\nSchemeName=" + scheme + "\r\n";
}

void ScreenTest::SetUp()
{
    ScreenWarnings().clear();
    // The timer fires in the nested event loop of a box that holds the test.
    QObject::connect(&boxWatch_, &QTimer::timeout, [this] { CloseUnansweredBox(); });
    boxWatch_.start(100);
}

void ScreenTest::TearDown()
{
    boxWatch_.stop();
    window.reset();
    EXPECT_TRUE(ScreenWarnings().isEmpty()) << ScreenWarnings().join(QLatin1Char('\n')).toStdString();
}

std::string ScreenTest::Profile(const std::string &name, const std::string &scheme, const std::string &server,
                                const std::string &port, const std::string &eventAddress)
{
    const std::string path = folders.profileFolder() + "/" + name + ".ini";
    WriteFileBytes(path, ProfileBytes(server, eventAddress, port, scheme));
    return path;
}

void ScreenTest::SetPointer(const std::string &path)
{
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString(kValue, path);
    reg.CloseKey();
}

std::string ScreenTest::Pointer() const
{
    Registry reg;
    if (!reg.OpenKey(kKey, false))
        return {};
    return reg.ReadString(kValue);
}

void ScreenTest::Start()
{
    window = std::make_unique<TfrmShemeSwitcherMain>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

TfrConnectionList *ScreenTest::List() const { return window->ConnectionList(); }
TfrEditScheme *ScreenTest::Editor() const { return List()->EditPanel(); }
ConnectionsView *ScreenTest::View() const { return List()->findChild<ConnectionsView *>(QStringLiteral("tvConnections")); }

FlatButton *ScreenTest::ListButton(const char *name) const
{
    // The editor panel has buttons of the same names: look in the list's own bars.
    for (const char *bar : {"pnlEditControls", "pnlBack"}) {
        if (auto *button = List()->findChild<QWidget *>(QLatin1String(bar))->findChild<FlatButton *>(QLatin1String(name)))
            return button;
    }
    return nullptr;
}

FlatButton *ScreenTest::EditorButton(const char *name) const
{
    return Editor()->findChild<FlatButton *>(QLatin1String(name));
}

QLineEdit *ScreenTest::EditorField(const char *name) const
{
    return Editor()->findChild<QLineEdit *>(QLatin1String(name));
}

QString ScreenTest::Status() const
{
    return List()->findChild<QWidget *>(QStringLiteral("Panel6"))->findChild<QLabel *>(QStringLiteral("lblactiveSchemeName"))->text();
}

void ScreenTest::Click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void ScreenTest::Type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Key by key, as typed; QTest's own typing knows only ASCII keys.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

void ScreenTest::DoubleClickEntry(int row)
{
    const QRect rect = View()->visualRect(View()->model()->index(row, 0));
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, rect.center());
}

void ScreenTest::SelectEntry(int row)
{
    const QRect rect = View()->visualRect(View()->model()->index(row, 0));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, rect.center());
}

QStringList ScreenTest::Entries() const
{
    QStringList entries;
    const TDataSource *source = View()->DataSource();
    const int name = source->FieldRole(QStringLiteral("SchemeNameDisplay"));
    const int server = source->FieldRole(QStringLiteral("ServAddr"));
    for (int row = 0; row < source->rowCount(); ++row) {
        const QModelIndex index = source->index(row, 0);
        entries << index.data(name).toString() + QStringLiteral(" | ") + index.data(server).toString();
    }
    return entries;
}

SeenBox ScreenTest::ClickAndAnswer(QWidget *widget, const QString &answer)
{
    return AnswerBoxDuring([&] { Click(widget); }, answer,
                           "clicking " + (widget ? widget->objectName().toStdString() : std::string("nothing")));
}

SeenBox ScreenTest::AnswerBoxDuring(const std::function<void()> &action, const QString &answer,
                                    const std::string &what)
{
    SeenBox seen;
    bool came = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        came = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        QAbstractButton *chosen = box->defaultButton();
        for (QAbstractButton *button : box->buttons()) {
            seen.buttons << button->text();
            if (!answer.isEmpty() && button->text() == answer)
                chosen = button;
        }
        if (!chosen && !box->buttons().isEmpty())
            chosen = box->buttons().first();
        if (answer == kEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            chosen->click();
        if (box->clickedButton())
            seen.answer = box->clickedButton()->text();
    });
    poll.start(10);
    action();
    poll.stop();
    if (!came)
        ADD_FAILURE() << what << " brought no message box";
    return seen;
}

void ScreenTest::CloseUnansweredBox()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != boxUp_) {
        boxUp_ = modal;
        boxUpFor_.start();
        return;
    }
    if (!modal || boxUpFor_.elapsed() < kUnansweredBoxMs)
        return;
    const auto *box = qobject_cast<QMessageBox *>(modal);
    ADD_FAILURE() << "a message box nobody answered, closed after " << kUnansweredBoxMs << " ms: «"
                  << modal->windowTitle().toStdString() << "» " << (box ? box->text().toStdString() : "");
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

QStringList ScreenTest::ChooseInMenu(int row, const QString &item)
{
    QStringList items;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            items << (action->isEnabled() ? action->text() : QStringLiteral("(%1)").arg(action->text()));
            if (action->text() == item)
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start(10);
    if (row == -1) {
        // What the window sends its focused widget for the Menu key.
        View()->setFocus();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), View()->mapToGlobal(QPoint()));
        QApplication::sendEvent(View(), &event);
    } else {
        const QRect last = View()->visualRect(View()->model()->index(View()->model()->rowCount() - 1, 0));
        const QPoint at = row >= 0 ? View()->visualRect(View()->model()->index(row, 0)).center()
                                   : QPoint(last.center().x(), last.bottom() + 20);
        // What the platform sends for a right click.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, View()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(View()->viewport(), &event);
    }
    poll.stop();
    return items;
}
