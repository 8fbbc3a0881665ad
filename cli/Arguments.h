#pragma once

// What the command line asks for, parsed (CLI11) into plain fields.

#include <optional>
#include <string>
#include <vector>

struct Arguments {
    std::string command;               // list, show, active, add, edit, delete, activate, export, import, apply
    std::string folder;                // --folder; empty: the folder shared by all users
    bool json = false;                 // --json
    bool namesOnly = false;            // list --names
    std::vector<std::string> names;    // the NAME arguments
    // add and edit: the values given; unset where an option is not.
    std::optional<std::string> scheme;
    std::optional<std::string> server;
    std::optional<std::string> eventAddress;
    std::optional<std::string> eventPort;
    std::optional<std::string> rename;
    bool replace = false;              // --replace
    std::string file;                  // import and apply: FILE or "-"; export: -o FILE (empty: stdout)
    bool prune = false;                // apply --prune
    bool check = false;                // apply --check
};

// Parses the command line into `arguments`. Returns the exit status when the
// program is done already (0 after --help or --version, 2 after a usage
// error, told on stderr); nothing when the command is to run.
std::optional<int> ParseArguments(int argc, char **argv, Arguments &arguments);
