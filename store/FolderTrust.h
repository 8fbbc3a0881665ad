#pragma once

// Whether the profile folder may be trusted with this user's profiles. The
// folder is shared by every user of the machine, so it and the folder above
// it must be root's or this user's, and writable by nobody else unless
// sticky (where nobody may remove or replace another's file), as a shell
// checks the files it starts from. Otherwise whoever made the folder could
// replace or remove any profile in it.

#include <string>

// Empty when `folder` is fit to write to (or missing: then nothing is
// written anyway); else why not, in the program's language, with the command
// that an administrator runs to set it right.
std::string FolderTrustProblem(const std::string &folder);
