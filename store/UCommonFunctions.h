#pragma once

// Routines that the profile store and the list screen share.

#include <string>

// The name without its last extension: the text before the last "." that has
// at least one character after it; the empty text when there is no such ".".
// "my.profile.ini" gives "my.profile", "Config" gives "".
std::string TrimFileExtension(const std::string &name);

// The per-user and the all-users application-data folders, without a
// trailing separator. Neither is created.
std::string GetUserAppDataFolder();
std::string GetCommonAppDataFolder();

// The number of "*.ini" entries of a folder, by name alone: whether the shared
// folder holds any profile at all, which decides the start-up migration.
int CountIniFiles(const std::string &folder);
