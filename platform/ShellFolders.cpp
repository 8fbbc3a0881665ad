#include "platform/ShellFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#ifndef TOLMAR_COMMON_APPDATA_DIR
#define TOLMAR_COMMON_APPDATA_DIR "/var/lib"
#endif

namespace ShellFolders {
namespace {

std::string &TestRoot()
{
    static std::string root;
    return root;
}

std::string &TestUserRoot()
{
    static std::string root;
    return root;
}

const std::string &UserRoot()
{
    return TestUserRoot().empty() ? TestRoot() : TestUserRoot();
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home == '/')
        return WithoutTrailingSeparators(home);
    // A session without HOME (a service, a bare sudo) still has a passwd entry.
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return WithoutTrailingSeparators(pw->pw_dir);
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rules tell to ignore a relative one), else the default below the home folder.
std::string XdgFolder(const char *variable, const char *defaultBelowHome)
{
    if (const char *value = std::getenv(variable); value && *value == '/')
        return WithoutTrailingSeparators(value);
    const std::string home = HomeFolder();
    return (home == "/" ? "" : home) + "/" + defaultBelowHome;
}

} // namespace

std::string UserAppData()
{
    if (!UserRoot().empty())
        return UserRoot() + "/user-data";
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string CommonAppData()
{
    if (!TestRoot().empty())
        return TestRoot() + "/common-data";
    return WithoutTrailingSeparators(TOLMAR_COMMON_APPDATA_DIR);
}

std::string UserConfig()
{
    if (!UserRoot().empty())
        return UserRoot() + "/config";
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

void SetTestRoot(const std::string &root)
{
    SetTestRoots(root, {});
}

void SetTestRoots(const std::string &root, const std::string &userRoot)
{
    TestRoot() = WithoutTrailingSeparators(root);
    TestUserRoot() = WithoutTrailingSeparators(userRoot);
}

} // namespace ShellFolders
