// Редактор соединений: keeps one profile per database connection in the
// folder shared by all users and records the active one for each user.

#include "app/ProgramIcon.h"
#include "app/QuitOnSignals.h"
#include "ui/TApplication.h"
#include "ui/UShemeSwitcherMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

bool Set(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display Qt would abort; say plainly what is missing instead.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fputs("Редактор соединений: нет графического сеанса (не заданы DISPLAY и WAYLAND_DISPLAY).\n"
                   "Запустите программу с рабочего стола.\n",
                   stderr);
        return 1;
    }

    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("tolmar7-connection-editor"));
    TApplication::setApplicationVersion(QStringLiteral(TOLMAR_VERSION));
    TApplication::setDesktopFileName(QStringLiteral("tolmar7-connection-editor"));
    // Log-out ends the program as closing its window does.
    const QuitOnSignals quitOnSignals;

    // The store is set up with the window; a failure there leaves nothing to show.
    std::unique_ptr<TfrmShemeSwitcherMain> window;
    try {
        window = std::make_unique<TfrmShemeSwitcherMain>();
    } catch (const std::exception &error) {
        TApplication::ShowException(QString::fromUtf8(error.what()));
        return 1;
    }
    SetProgramIcon(window.get());
    window->show();
    return TApplication::exec();
}
