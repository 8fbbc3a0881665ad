// The program's window on temporary folders with two connections, for the
// accessibility test to read through the accessibility bus. Ends on SIGTERM
// like the program, removing its folders.

#include "app/QuitOnSignals.h"
#include "support/TempDir.h"
#include "ui/TApplication.h"
#include "ui/UShemeSwitcherMain.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const TestFolders folders;
    const char *profiles[][3] = {{"Office", "MAIN", "srv:211"}, {"Branch", "BR", "10.0.0.5:211"}};
    for (const auto &[name, scheme, server] : profiles)
        WriteFileBytes(folders.profileFolder() + "/" + name + ".ini",
                       std::string("[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=") + server
                           + "\r\nEventEvAddr=\r\nEventPort=7000\r\nSchemeName=" + scheme + "\r\n");
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("tolmar7-connection-editor"));
    const QuitOnSignals quitOnSignals;
    TfrmShemeSwitcherMain window;
    window.show();
    std::puts("shown");
    std::fflush(stdout);
    return TApplication::exec();
}
