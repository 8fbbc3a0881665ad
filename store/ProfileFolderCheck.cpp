#include "store/ProfileFolderCheck.h"

#include "platform/ErrorText.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <unistd.h>

namespace {

std::string Refused(const char *what, const std::string &folder, int error)
{
    return std::string(what) + " «" + folder + "»: " + ErrorText(error) + ".";
}

} // namespace

std::string ProfileFolderProblem(const std::string &folder, FolderUse use)
{
    // Asked of the path itself, so that a folder above it that may not be
    // searched is told as such, not as a missing folder.
    if (::access(folder.c_str(), F_OK) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return "Папка профилей «" + folder + "» не найдена.";
        return Refused("Нет доступа к папке профилей", folder, error);
    }
    if (!FileSystem::GetPathInfo(folder).IsDirectory())
        return "«" + folder + "» — не папка: профили хранятся в папке.";
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return Refused("Нет доступа к папке профилей", folder, errno);
    if (use == FolderUse::Write && ::access(folder.c_str(), W_OK | X_OK) != 0)
        return Refused("Нет прав на запись в папку профилей", folder, errno);
    return {};
}
