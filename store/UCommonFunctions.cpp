#include "store/UCommonFunctions.h"

#include "platform/FileSystem.h"
#include "platform/ShellFolders.h"
#include "store/ProfileFormat.h"

std::string TrimFileExtension(const std::string &name)
{
    // The last character is never looked at: a name ending in "." has no
    // extension to trim, and gives the empty text like a name without one.
    if (name.size() < 2)
        return {};
    for (std::size_t i = name.size() - 1; i-- > 0;) {
        if (name[i] == '.')
            return name.substr(0, i);
    }
    return {};
}

std::string GetUserAppDataFolder()
{
    return ShellFolders::UserAppData();
}

std::string GetCommonAppDataFolder()
{
    return ShellFolders::CommonAppData();
}

int CountIniFiles(const std::string &folder)
{
    return static_cast<int>(FileSystem::CountFiles(folder, ProfileFormat::kExtension));
}
