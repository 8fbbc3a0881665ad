#include "SystemCallLog.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace {

std::vector<SystemCall> *g_calls = nullptr;

// The path that a descriptor is open on, as the kernel tells it.
std::string PathOf(int fd)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return n < 0 ? "fd " + std::to_string(fd) : std::string(target, static_cast<std::size_t>(n));
}

} // namespace

extern "C" {

int __real_fsync(int fd);
int __real_rename(const char *from, const char *to);

int __wrap_fsync(int fd)
{
    if (g_calls)
        g_calls->push_back({"fsync", PathOf(fd), {}});
    return __real_fsync(fd);
}

int __wrap_rename(const char *from, const char *to)
{
    if (g_calls)
        g_calls->push_back({"rename", from, to});
    return __real_rename(from, to);
}

} // extern "C"

std::ostream &operator<<(std::ostream &out, const SystemCall &call)
{
    out << call.name << "(" << call.path;
    if (!call.to.empty())
        out << ", " << call.to;
    return out << ")";
}

SystemCallLog::SystemCallLog()
{
    g_calls = &calls_;
}

SystemCallLog::~SystemCallLog()
{
    g_calls = nullptr;
}
