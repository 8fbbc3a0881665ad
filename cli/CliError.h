#pragma once

// A command that cannot go on: what to tell on stderr, and the exit status.

#include <stdexcept>
#include <string>

// The exit statuses scripts rely on.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,   // refused or failed; nothing was changed unless the output says so
    kExitUsage = 2,    // the command line itself is wrong
};

class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string &message, int status = kExitFailed)
        : std::runtime_error(message), status_(status)
    {
    }

    int Status() const { return status_; }

private:
    int status_;
};
