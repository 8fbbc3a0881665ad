#include "bench/TempFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <system_error>

namespace {

int RemoveEntry(const char *path, const struct stat *, int, FTW *)
{
    // A leftover that cannot go stays; the run's figures do not depend on it.
    std::remove(path);
    return 0;
}

} // namespace

TempFolder::TempFolder(std::string_view stem)
{
    const char *base = std::getenv("TMPDIR");
    path_ = std::string(base && *base == '/' ? base : "/tmp") + "/" + std::string(stem) + "-XXXXXX";
    if (!::mkdtemp(path_.data()))
        throw std::system_error(errno, std::generic_category(), path_);
}

TempFolder::~TempFolder()
{
    RemoveAll(path_);
}

void TempFolder::RemoveAll(const std::string &path)
{
    // Depth first, links not followed: only what lies in the folder goes.
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::operator/(std::string_view name) const
{
    return path_ + "/" + std::string(name);
}
