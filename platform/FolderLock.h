#pragma once

// An advisory lock on a folder, held for one read-modify-write of a file in
// it, so that two copies of the program never lose each other's change.

#include <chrono>
#include <string>

class FolderLock {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Waits until the folder's exclusive lock is ours, until the current
    // action's deadline (LockDeadline) or the given one at most. A folder
    // that cannot be opened, a file system without locks, or a copy that
    // holds the lock past the deadline gives no lock (owns() is false): the
    // write that follows goes on, still atomic, and fails on its own if it must.
    explicit FolderLock(const std::string &folder);
    FolderLock(const std::string &folder, Deadline deadline);
    ~FolderLock();

    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool owns() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
