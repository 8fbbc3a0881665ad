#pragma once

// Ends the event loop when the desktop asks the program to end: SIGTERM at
// log-out or shut-down, SIGINT and SIGHUP from a terminal. The program then
// leaves as it does when its window is closed (exit status 0, everything
// freed), instead of being killed by the signal. The handler only writes a
// byte into a pipe, which is all a signal handler may safely do; the event
// loop reads it.

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers (none when no pipe can be had: the signals then
    // end the program as they would anyway).
    explicit QuitOnSignals(QObject *parent = nullptr);
    // Puts the handlers that were there before back.
    ~QuitOnSignals() override;

    QuitOnSignals(const QuitOnSignals &) = delete;
    QuitOnSignals &operator=(const QuitOnSignals &) = delete;

private:
    static void Handler(int signal);
    void Quit();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    int pipe_[2] = {-1, -1};
    struct sigaction previous_[std::size(kSignals)] = {};
    QSocketNotifier *notifier_ = nullptr;   // owned as a child object
};
