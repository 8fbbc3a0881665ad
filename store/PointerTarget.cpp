#include "store/PointerTarget.h"

#include <utility>

PointerTarget::PointerTarget(std::string pointer)
    : pointer_(std::move(pointer)), info_(FileSystem::GetPathInfo(pointer_))
{
}

bool PointerTarget::Names(const std::string &path) const
{
    if (path.empty())
        return false;
    return path == pointer_ || FileSystem::GetPathInfo(path).SameFileAs(info_);
}
