#pragma once

// Letter case of UTF-8 texts, as the Windows file system and profile files
// compare names: Latin, Latin-1 and Cyrillic letters fold to their capitals,
// every other byte stays as it is (invalid UTF-8 included).

#include <string>
#include <string_view>

namespace TextCase {

// The text with every letter that has a capital in the ranges above folded to it.
std::string Upper(std::string_view text);

// Case-blind equality and ordering (<0, 0, >0), by the folded texts' code points.
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

// True when `text` ends in `suffix` without regard to case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

} // namespace TextCase
