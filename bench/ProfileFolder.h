#pragma once

// The profiles the benchmarks list and read: a folder of generated
// connection profiles as a branch network would have them, each the five keys
// of section [Tolmar] with CR LF line ends, every so often with other keys and
// sections around them as hand-edited profiles carry.

#include <string>

namespace ProfileFolder {

// The file name of profile `index`: mostly Latin names, every tenth Cyrillic.
std::string ProfileName(int index);

// The bytes of profile `index`.
std::string ProfileText(int index);

// Creates `folder` when missing and writes profiles 0 .. count-1 into it.
// Throws std::system_error when a file cannot be written.
void Fill(const std::string &folder, int count);

} // namespace ProfileFolder
