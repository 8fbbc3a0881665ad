// The shared folder as installed (root's, mode 1777) used by two real users
// of the machine and root: what one user saves the other can read, nobody
// else's file becomes a user's active connection, a save by root keeps a
// user's profile the user's, and a folder another user made is not trusted.

#include "faults/FaultFixture.h"
#include "faults/TestUsers.h"

#include "platform/ShellFolders.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedFolderTest : public FaultStoreTest {
protected:
    void SetUp() override
    {
        if (!users.Missing().empty())
            GTEST_SKIP() << "two users of the machine are needed: " << users.Missing();
        ASSERT_EQ(::chmod(folders.profileFolder().c_str(), 01777), 0);
    }

    // Runs `body` as `user`, with the shared folder of the test and the
    // user's own registry file and old profile folder below their home.
    ChildOutcome As(const TestUser &user, const std::function<void(TSysSchemeListManager &)> &body,
                    mode_t umask = 022)
    {
        const ChildOptions options{.unprivileged = true, .uid = user.uid, .gid = user.gid,
                                   .mustReach = folders.profileFolder()};
        return RunInChild(options, [&] {
            ::umask(umask);
            ShellFolders::SetTestRoots(folders.root(), user.home);
            auto store = NewStore();
            body(*store);
        });
    }
    // A profile that `user` writes into the shared folder.
    void WriteAs(const TestUser &user, const std::string &name, const std::string &scheme)
    {
        const ChildOutcome outcome = As(user, [&](TSysSchemeListManager &store) {
            store.AddScheme(name, scheme, name + ":211", "", "", "");
        });
        ASSERT_TRUE(outcome.Passed()) << outcome.Describe();
    }
    uid_t OwnerOf(const std::string &path) const { return FileSystem::GetPathInfo(path).owner; }

    TestUsers users{HomesFolder()};

private:
    std::string HomesFolder() const
    {
        const std::string homes = folders.root() + "/homes";
        std::filesystem::create_directories(homes);
        return homes;
    }
};

} // namespace

TEST_F(SharedFolderTest, WhatOneUserSavesTheOtherCanRead)
{
    // A's umask lets nobody else read A's new files, and A's old profile is
    // private to A: both still land readable by all.
    const ChildOutcome saved = As(users.A(), [&](TSysSchemeListManager &store) {
        const std::string legacy = ShellFolders::UserAppData() + "/Tolmar7/Tolmar7Connections";
        ASSERT_TRUE(FileSystem::ForceDirectories(legacy));
        WriteFileBytes(legacy + "/Old.ini", ProfileText("old:211", "", "", "OLD"));
        ASSERT_TRUE(store.MigrationDue());
        EXPECT_EQ(store.SetUpConfigurationDirrectory("").copied, std::vector<std::string>{"Old.ini"});
        store.AddScheme("New", "NEW", "new:211", "", "", "");
    }, 077);
    ASSERT_TRUE(saved.Passed()) << saved.Describe();

    const ChildOutcome read = As(users.B(), [&](TSysSchemeListManager &store) {
        store.GetDirectoryConfigurationListExt("");
        EXPECT_EQ(Rows(store).size(), 2u);
        for (const char *name : {"New", "Old"}) {
            const auto profile = store.LoadProfile(store.ProfilePath(name));
            ASSERT_TRUE(profile) << name << " cannot be read by another user";
        }
    });
    EXPECT_TRUE(read.Passed()) << read.Describe();
}

TEST_F(SharedFolderTest, AnotherUsersConfigIniNeverBecomesTheActiveConnection)
{
    WriteAs(users.B(), "Config", "THEIRS");
    const std::string theirs = ReadFileBytes(InProfiles("Config.ini"));
    const ChildOutcome outcome = As(users.A(), [&](TSysSchemeListManager &store) {
        const std::string legacy = ShellFolders::UserAppData() + "/Tolmar7/Tolmar7Connections";
        ASSERT_TRUE(FileSystem::ForceDirectories(legacy));
        WriteFileBytes(legacy + "/Config.ini", ProfileText("mine:211", "", "", "MINE"));
        WriteFileBytes(legacy + "/Other.ini", ProfileText("other:211", "", "", "OTHER"));
        // As if B's file had come between A's first look and A's copies: A's
        // copy of Config.ini cannot replace it, and is reported.
        const MigrationResult result = store.SetUpConfigurationDirrectory("");
        EXPECT_EQ(result.copied, std::vector<std::string>{"Other.ini"});
        EXPECT_EQ(result.failed, std::vector<std::string>{"Config.ini"});
        EXPECT_FALSE(result.activated);
        int code = 0;
        EXPECT_EQ(store.GetActiveScheme(code), "");
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_EQ(ReadFileBytes(InProfiles("Config.ini")), theirs);
}

TEST_F(SharedFolderTest, ADeleteMovesThePointerToTheUsersOrRootsProfileFirst)
{
    WriteAs(users.B(), "0000", "PLANTED");           // first in the list
    Profile("Middle.ini", ProfileText("m:211", "", "", "ROOT"));
    WriteAs(users.A(), "Zed", "MINE");
    const ChildOutcome outcome = As(users.A(), [&](TSysSchemeListManager &store) {
        ASSERT_EQ(store.ActivateProfile(store.ProfilePath("Zed")).code, 0);
        const DeleteResult result = store.DeleteProfile(store.ProfilePath("Zed"));
        EXPECT_TRUE(result.pointerMoved);
        EXPECT_EQ(result.activeScheme, store.ProfilePath("Middle"));
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
}

TEST_F(SharedFolderTest, ASaveByRootKeepsTheUsersProfileTheUsers)
{
    WriteAs(users.A(), "Mine", "MINE");
    const std::string mine = InProfiles("Mine.ini");
    auto root = NewStore();
    root->AddScheme("Mine", "EDITED", "e:211", "", "", mine);
    EXPECT_EQ(OwnerOf(mine), users.A().uid);
    const std::string renamed = root->AddScheme("Renamed", "EDITED", "e:211", "", "", mine);
    EXPECT_EQ(OwnerOf(renamed), users.A().uid);
    // So the user can still edit and delete it in the sticky folder.
    const ChildOutcome outcome = As(users.A(), [&](TSysSchemeListManager &store) {
        store.AddScheme("Renamed", "AGAIN", "a:211", "", "", renamed);
        EXPECT_TRUE(store.DeleteProfile(renamed).error.empty());
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_FALSE(std::filesystem::exists(renamed));
}

TEST_F(SharedFolderTest, AFolderThatAnotherUserMadeIsNotTrusted)
{
    ASSERT_EQ(::chown(folders.profileFolder().c_str(), users.B().uid, users.B().gid), 0);
    WriteAs(users.B(), "Theirs", "B");
    const FolderSnapshot before(folders.profileFolder());
    const ChildOutcome outcome = As(users.A(), [&](TSysSchemeListManager &store) {
        const std::string problem = store.FolderProblem();
        EXPECT_NE(problem.find("принадлежит пользователю «" + users.B().name + "»"), std::string::npos) << problem;
        EXPECT_THROW(store.AddScheme("Mine", "A", "a:211", "", "", ""), std::runtime_error);
        EXPECT_EQ(store.DeleteProfile(store.ProfilePath("Theirs")).error, problem);
        store.GetDirectoryConfigurationListExt("");
        EXPECT_EQ(Rows(store).size(), 1u);   // still read
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_TRUE(FolderSnapshot::Same(before, FolderSnapshot(folders.profileFolder())));
}
