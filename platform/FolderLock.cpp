#include "platform/FolderLock.h"

#include "platform/LockDeadline.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

FolderLock::FolderLock(const std::string &folder) : FolderLock(folder, LockDeadline::Current()) {}

FolderLock::FolderLock(const std::string &folder, Deadline deadline)
{
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        // Another copy holds it: wait a little, but never hang the window on
        // a copy that is stuck. A file system without locks gives up at once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Nothing is held: the write goes on unserialised rather than not at all.
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);   // closing the descriptor releases the lock
}
