#include "bench/ProfileTrees.h"

#include "bench/ProfileFolder.h"
#include "bench/TempFolder.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

bool HoldsAnything(const std::string &folder)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    while (const dirent *entry = dir ? ::readdir(dir.get()) : nullptr) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            return true;
    }
    return false;
}

void Rename(const std::string &from, const std::string &to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), from + " -> " + to);
}

} // namespace

ProfileTrees::ProfileTrees(std::string appdata, const std::vector<int> &sizes)
    : appdata_(std::move(appdata))
{
    if (HoldsAnything(appdata_) && !FileSystem::FileExists(Marker()))
        throw std::runtime_error(appdata_ + " is not empty and holds no trees of the benchmark");
    TempFolder::RemoveAll(appdata_);
    if (!FileSystem::ForceDirectories(appdata_))
        throw std::system_error(errno, std::generic_category(), appdata_);
    FileSystem::CreateEmptyFile(Marker());
    for (const int size : sizes)
        ProfileFolder::Fill(Parked(size) + "/Tolmar7Connections", size);
}

ProfileTrees::~ProfileTrees()
{
    TempFolder::RemoveAll(appdata_);
}

void ProfileTrees::Use(int size)
{
    if (size == inPlace_)
        return;
    if (inPlace_ >= 0)
        Rename(InPlace(), Parked(inPlace_));
    Rename(Parked(size), InPlace());
    inPlace_ = size;
}

std::string ProfileTrees::InPlace() const
{
    return appdata_ + "/Tolmar7";
}

std::string ProfileTrees::Parked(int size) const
{
    return appdata_ + "/Tolmar7-" + std::to_string(size);
}

std::string ProfileTrees::Marker() const
{
    return appdata_ + "/.benchmark-trees";
}
