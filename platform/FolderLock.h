#pragma once

// An advisory lock on a folder, held for one read-modify-write of a file in
// it, so that two copies of the program never lose each other's change.

#include <string>

class FolderLock {
public:
    // Blocks until the folder's exclusive lock is ours. A folder that cannot
    // be opened, or a file system without locks, gives no lock (owns() is
    // false): the write that follows goes on, and fails on its own if it must.
    explicit FolderLock(const std::string &folder);
    ~FolderLock();

    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool owns() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
