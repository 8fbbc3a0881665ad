#pragma once

// An advisory lock on a folder, held for one read-modify-write of a file in
// it, so that two copies of the program never lose each other's change.

#include <chrono>
#include <string>

class FolderLock {
public:
    // Waits until the folder's exclusive lock is ours, for `patience` at
    // most. A folder that cannot be opened, a file system without locks, or
    // a copy that holds the lock for longer gives no lock (owns() is false):
    // the write that follows goes on, and fails on its own if it must.
    explicit FolderLock(const std::string &folder,
                        std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~FolderLock();

    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool owns() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
