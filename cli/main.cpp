// tolmar7-connections: the administrators' command line over the profile
// store that the window uses, for a machine without a display and for
// scripts. It takes every rule from the store and adds none of its own
// beyond reading its arguments and speaking JSON.

#include "cli/Arguments.h"
#include "cli/CliError.h"
#include "cli/Commands.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

namespace {

using Command = int (*)(const Arguments &, Session &);

struct CommandEntry {
    std::string_view name;
    FolderUse use;   // whether the command writes into the profile folder
    Command run;
};

// The commands that only read the folder write nothing there; activate
// writes the user's pointer, not the folder.
const CommandEntry kCommands[] = {
    {"list", FolderUse::Read, List},         {"show", FolderUse::Read, Show},
    {"active", FolderUse::Read, Active},     {"add", FolderUse::Write, Add},
    {"edit", FolderUse::Write, Edit},        {"delete", FolderUse::Write, Delete},
    {"activate", FolderUse::Read, Activate}, {"export", FolderUse::Read, Export},
    {"import", FolderUse::Write, Import},     {"apply", FolderUse::Write, Apply},
};

int Run(const Arguments &arguments, const char *programPath)
{
    for (const CommandEntry &entry : kCommands) {
        if (entry.name != arguments.command)
            continue;
        // apply --check only reads.
        const FolderUse use = arguments.check ? FolderUse::Read : entry.use;
        Session session(programPath, arguments.folder, use);
        return entry.run(arguments, session);
    }
    throw CliError("Неизвестная команда «" + arguments.command + "».", kExitUsage);
}

int Fail(const std::string &message, int status)
{
    // What was done before the failure is on stdout already, in order.
    std::cout.flush();
    std::cerr << "tolmar7-connections: " << message << "\n";
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    Arguments arguments;
    if (const std::optional<int> done = ParseArguments(argc, argv, arguments))
        return *done;
    int status = kExitOk;
    try {
        status = Run(arguments, argv[0]);
    } catch (const CliError &e) {
        return Fail(e.what(), e.Status());
    } catch (const std::exception &e) {
        return Fail(std::string("ошибка: ") + e.what(), kExitFailed);
    }
    // Output that could not be written (a full disk, a closed pipe) is a failure too.
    if (!std::cout.flush())
        return Fail("не удалось записать вывод.", kExitFailed);
    return status;
}
