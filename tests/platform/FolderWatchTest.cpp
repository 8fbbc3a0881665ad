// The kernel's names of what changed in a watched folder.

#include "platform/FolderWatch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <set>

namespace {

// What the watch tells within a few seconds (a guard against a hang, not a
// measure), as "folder-name" pairs reduced to the names.
std::set<std::string> NamesTold(FolderWatch &watch, bool *overflowed = nullptr)
{
    std::set<std::string> names;
    pollfd p{watch.Descriptor(), POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
        return names;
    bool over = false;
    for (const FolderWatch::Change &change : watch.ReadChanges(over))
        names.insert(change.name.empty() ? "<folder>" : change.name);
    if (overflowed)
        *overflowed = over;
    return names;
}

} // namespace

TEST(FolderWatch, TellsTheNamesOfWhatChanged)
{
    const TempDir dir;
    const std::string folder = dir / "profiles";
    std::filesystem::create_directory(folder);
    WriteFileBytes(folder + "/old.ini", "x");
    WriteFileBytes(folder + "/gone.ini", "x");
    FolderWatch watch;
    ASSERT_TRUE(watch.Watch(folder));
    EXPECT_TRUE(watch.Watching(folder));

    WriteFileBytes(folder + "/new.ini", "x");
    std::filesystem::rename(folder + "/old.ini", folder + "/renamed.ini");
    std::filesystem::remove(folder + "/gone.ini");
    bool overflowed = true;
    EXPECT_EQ(NamesTold(watch, &overflowed), (std::set<std::string>{"new.ini", "old.ini", "renamed.ini", "gone.ini"}));
    EXPECT_FALSE(overflowed);

    // Nothing more is queued, and reading does not wait.
    bool more = false;
    EXPECT_TRUE(watch.ReadChanges(more).empty());

    // The folder itself going is told without a name, and its watch ends.
    std::filesystem::remove_all(folder);
    const auto told = NamesTold(watch);
    EXPECT_TRUE(told.count("<folder>")) << told.size();
    EXPECT_FALSE(watch.Watching(folder));
    EXPECT_FALSE(watch.Watch(dir / "missing"));
}
