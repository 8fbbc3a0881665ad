#pragma once

// The profile that the active connection pointer names, read once, to tell
// which of many profiles it is: a listing marks the active one without
// reading the pointer again for every row.

#include "platform/FileSystem.h"

#include <string>

class PointerTarget {
public:
    // `pointer`: the path the pointer holds (GetActiveScheme); may be empty.
    explicit PointerTarget(std::string pointer);

    // Whether `path` names the pointer's file, however either is spelt (a
    // link, "//", "./"): the same text, or the same existing file.
    bool Names(const std::string &path) const;

private:
    std::string pointer_;
    FileSystem::PathInfo info_;
};
