#pragma once

// The rule that ties a connection's name to its profile file: the file is the
// name and ".ini" in the profile folder, and the name is the file's name
// without its extension.

#include <string>

// Throws std::invalid_argument, with the reason in the program's language,
// for a connection name that could name anything but one file of the profile
// folder: empty, "." or "..", holding "/", "\" or a control character, or too
// long for a file name.
void CheckConnectionName(const std::string &name);

// The profile file's name for a connection: name + ".ini".
std::string ProfileFileName(const std::string &connectionName);

// The connection name of a profile file (a bare name or a path): its file name
// without the last extension, as TrimFileExtension gives it.
std::string ConnectionNameOf(const std::string &path);
