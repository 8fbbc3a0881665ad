#pragma once

// Which entries of a few folders changed, as the kernel tells it (inotify):
// the names themselves, so that a change of one file costs the reading of
// that file and not of the whole folder. It has no thread and no loop of its
// own: the caller waits for Descriptor() to become readable in its event
// loop and then calls ReadChanges().

#include <string>
#include <vector>

class FolderWatch {
public:
    // What one event said: an entry of a watched folder was added, changed,
    // renamed or removed (`name`), or the folder itself went (`name` empty).
    struct Change {
        std::string folder;
        std::string name;
    };

    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // False when the kernel gives no watch (no inotify, no folder, too many
    // watches); the caller then simply does not follow that folder.
    bool Watch(const std::string &folder);
    bool Watching(const std::string &folder) const;
    void Unwatch(const std::string &folder);
    // -1 when inotify is not to be had.
    int Descriptor() const { return fd_; }

    // What the kernel has queued, without waiting. `overflowed` is set when
    // the kernel dropped events (a burst too large for its queue): then
    // anything may have changed.
    std::vector<Change> ReadChanges(bool &overflowed);

private:
    int fd_ = -1;
    std::vector<std::pair<int, std::string>> watches_;   // watch descriptor, folder
};
