#pragma once

// What the commands print for people: aligned columns and labelled values,
// labelled as in the window.

#include "store/ConnectionProfile.h"

#include <string>
#include <vector>

// Rows of cells, each column as wide as its widest cell (in characters, not
// bytes), two blanks apart; the last column is not padded.
std::string AlignedColumns(const std::vector<std::vector<std::string>> &rows);

// One connection, a labelled value a line.
std::string ConnectionText(const StoredProfile &stored, bool active);
