#pragma once

// One row of the connection catalogue as a listing builds it from one
// profile file, by the rule that other programs of the product read the
// columns by: which columns are filled depends on how many keys the section
// has, not on which.

#include <optional>
#include <string>
#include <vector>

class IniFile;
class MemTable;

// The columns of the row in catalogue order (FILENAME, RegNode, ServAddr,
// EventEvAddr, EventPort, SchemeName, SchemeNameDisplay) for the entry `name`
// of `folder`, read through `reader`; nothing when the entry is no profile
// (its section "Tolmar" has no key, or it cannot be read as a file).
std::optional<std::vector<std::string>> ReadCatalogueRow(const IniFile &reader, const std::string &folder,
                                                         const std::string &name);

// Where the profile file `name` stands in a catalogue listed in the folder
// search's order, found by a binary search: its row when `listed`, else the
// row it would be inserted at.
int CataloguePlace(MemTable &table, const std::string &name, bool &listed);
