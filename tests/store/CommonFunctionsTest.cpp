#include "store/UCommonFunctions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(TrimFileExtension, CutsTheLastExtensionOnly)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"Config.ini", "Config"},
        {"my.profile.ini", "my.profile"},
        {"a.b", "a"},
        {"Config", ""},      // no extension gives nothing, not the name
        {".ini", ""},
        {"name.", ""},       // the last character is never taken as the dot
        {"a..", "a"},        // the dot before the last character counts
        {"", ""},
        {"x", ""},
        {"Офис.ini", "Офис"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrimFileExtension(c.name), c.expected) << c.name;
}

TEST(AppDataFolders, FollowTheDesktopFolders)
{
    TestFolders folders;
    EXPECT_EQ(GetCommonAppDataFolder(), folders.commonAppData());
    EXPECT_EQ(GetUserAppDataFolder(), folders.userAppData());
}
