#include "platform/FolderWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Entries that come, go, are renamed, written and closed, or change owner or
// mode; and the folder itself going. A write that is under way tells nothing
// until its file is closed.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::Watch(const std::string &folder)
{
    if (fd_ < 0)
        return false;
    if (Watching(folder))
        return true;
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents);
    if (wd < 0)
        return false;
    watches_.emplace_back(wd, folder);
    return true;
}

bool FolderWatch::Watching(const std::string &folder) const
{
    return std::any_of(watches_.begin(), watches_.end(), [&](const auto &w) { return w.second == folder; });
}

void FolderWatch::Unwatch(const std::string &folder)
{
    const auto watch = std::find_if(watches_.begin(), watches_.end(), [&](const auto &w) { return w.second == folder; });
    if (watch == watches_.end())
        return;
    ::inotify_rm_watch(fd_, watch->first);
    watches_.erase(watch);
}

std::vector<FolderWatch::Change> FolderWatch::ReadChanges(bool &overflowed)
{
    overflowed = false;
    std::vector<Change> changes;
    if (fd_ < 0)
        return changes;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return changes;   // EAGAIN: nothing more queued
        }
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            const auto watch = std::find_if(watches_.begin(), watches_.end(),
                                            [&](const auto &w) { return w.first == event.wd; });
            if (watch == watches_.end())
                continue;
            if (event.mask & IN_IGNORED) {
                // The folder went, and its watch with it.
                changes.push_back({watch->second, {}});
                watches_.erase(watch);
                continue;
            }
            changes.push_back({watch->second, event.len > 0 ? std::string(name) : std::string()});
        }
    }
}
