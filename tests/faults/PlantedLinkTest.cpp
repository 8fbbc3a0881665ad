// A link that another user plants in the shared folder, pointing at a private
// profile of this user's: it must never be read through (its values would
// show in this user's list, and a save would put them where everybody reads
// them). The kernel's fs.protected_symlinks says the same when it is on; the
// program must hold to it when it is off too. This program runs on its own
// (the setting is the machine's, for every process).

#include "faults/FaultFixture.h"
#include "faults/TestUsers.h"

#include "platform/ShellFolders.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kSetting = "/proc/sys/fs/protected_symlinks";

std::string ReadSetting()
{
    std::ifstream in(kSetting);
    std::string value;
    in >> value;
    return value;
}

bool WriteSetting(const std::string &value)
{
    std::ofstream out(kSetting);
    out << value << '\n';
    out.close();
    return ReadSetting() == value;
}

using PlantedLinkTest = FaultStoreTest;

} // namespace

TEST_F(PlantedLinkTest, ALinkAnotherUserPlantedIsNeverFollowedWhateverTheKernelSays)
{
    TestUsers users(folders.root());
    if (!users.Missing().empty())
        GTEST_SKIP() << "two users of the machine are needed: " << users.Missing();
    const std::string before = ReadSetting();
    // Whatever happens below, the machine gets its setting back.
    struct Restore {
        std::string value;
        ~Restore() { WriteSetting(value); }
    } restore{before};
    if (before.empty() || !WriteSetting(before))
        GTEST_SKIP() << "this machine does not let its fs.protected_symlinks be set";
    ASSERT_EQ(::chmod(folders.profileFolder().c_str(), 01777), 0);

    // A's private profile, and links to it in the shared folder: one planted by B, one made by A.
    const std::string secret = users.A().home + "/Secret.ini";
    WriteFileBytes(secret, ProfileText("secret:211", "", "", "SECRET"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(::chown(secret.c_str(), users.A().uid, users.A().gid), 0);
    for (const auto &[name, owner] : {std::pair{"Planted.ini", &users.B()}, std::pair{"Own.ini", &users.A()}}) {
        const std::string link = InProfiles(name);
        ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), owner->uid, owner->gid), 0);
    }
    const FolderSnapshot shared(folders.profileFolder());

    for (const char *setting : {"0", "1"}) {
        SCOPED_TRACE(std::string("fs.protected_symlinks = ") + setting);
        ASSERT_TRUE(WriteSetting(setting));
        const ChildOptions asA{.unprivileged = true, .uid = users.A().uid, .gid = users.A().gid,
                               .mustReach = folders.profileFolder()};
        const ChildOutcome outcome = RunInChild(asA, [&] {
            ShellFolders::SetTestRoots(folders.root(), users.A().home);
            auto store = NewStore();
            store->GetDirectoryConfigurationListExt("");
            const auto rows = Rows(*store);
            ASSERT_EQ(rows.size(), 1u) << "B's link was listed";
            EXPECT_EQ(rows[0][0], InProfiles("Own.ini"));
            EXPECT_FALSE(store->LoadProfile(InProfiles("Planted.ini")));
            EXPECT_THROW(store->AddScheme("Planted", "S", "s", "", "", InProfiles("Planted.ini")), EIniFileException);
        });
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
    // Looked at with the setting as it was (it stops root following A's links too).
    ASSERT_TRUE(WriteSetting(before));
    EXPECT_TRUE(FolderSnapshot::Same(shared, FolderSnapshot(folders.profileFolder())));
    EXPECT_EQ(ReadFileBytes(secret), ProfileText("secret:211", "", "", "SECRET"));
}
