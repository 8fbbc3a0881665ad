#pragma once

// Everything below a folder, links not followed: each entry's kind, mode,
// owner and, for a file, its bytes; for a link, where it points. Two
// snapshots compare equal when nothing below the folder was written,
// created, removed or replaced.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

class FolderSnapshot {
public:
    // `skip`: paths below `folder` (relative, e.g. "config") left out with
    // everything below them.
    explicit FolderSnapshot(const std::string &folder, const std::vector<std::string> &skip = {});

    bool operator==(const FolderSnapshot &other) const { return entries_ == other.entries_; }

    // Success when nothing differs, else a failure listing the entries that
    // were added, removed or changed, one a line.
    static ::testing::AssertionResult Same(const FolderSnapshot &before, const FolderSnapshot &after);

private:
    std::map<std::string, std::string> entries_;   // relative path -> description
};
