#include "store/FolderTrust.h"

#include "platform/FileSystem.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string UserName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid); pw && pw->pw_name)
        return pw->pw_name;
    return std::to_string(uid);
}

// What is wrong with one folder; empty when nothing is.
std::string Problem(const std::string &folder)
{
    const FileSystem::PathInfo info = FileSystem::GetPathInfo(folder);
    if (!info.IsDirectory())
        return {};
    if (info.owner != 0 && info.owner != ::geteuid())
        return "папка «" + folder + "» принадлежит пользователю «" + UserName(info.owner) + "»";
    if ((info.mode & (S_IWGRP | S_IWOTH)) != 0 && (info.mode & S_ISVTX) == 0)
        return "в папке «" + folder + "» другие пользователи могут удалять и подменять чужие файлы";
    return {};
}

} // namespace

std::string FolderTrustProblem(const std::string &folder)
{
    // The folder as it really lies (it may be a link to another place), and
    // the folder that holds it.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real)
        return {};
    const std::string path = real.get();
    const std::string parent = FileSystem::ExtractFileDir(path);
    std::string problem = Problem(path);
    std::string fix = "sudo install -d -o root -g root -m 1777 " + path;
    if (problem.empty() && !parent.empty() && parent != path) {
        problem = Problem(parent);
        fix = "sudo install -d -o root -g root -m 0755 " + parent;
    }
    if (problem.empty())
        return {};
    return "Папке соединений «" + folder + "» нельзя доверять: " + problem
        + ". Соединения в ней не будут изменяться, чтобы чужой файл не занял место вашего."
          "\nАдминистратор может исправить это командой:\n" + fix;
}
