#pragma once

// Runs the built tolmar7-connections as a user runs it: a process of its
// own, with its arguments, standard input, a home of the test's own (so that
// its pointer file lies in the test's folder) and nothing else of the test's
// environment but the sanitizers' settings.

#include <string>
#include <vector>

struct CliResult {
    int status = -1;   // the exit status; -1 when it did not exit (killed, hung)
    std::string out;
    std::string err;
};

struct CliCall {
    std::vector<std::string> args;   // after the program's name
    std::string input;               // standard input
    std::string home;                // HOME; XDG_CONFIG_HOME and XDG_DATA_HOME lie below it
    bool unprivileged = false;       // as nobody when the tests run as root
    std::string workingFolder;       // empty: the test's own
};

CliResult RunCli(const CliCall &call);

// Where the built program is.
const char *CliProgram();
