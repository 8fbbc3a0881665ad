// Folders and files that the user may not write: the profile folder, a
// profile, the registry file's folder, and the shared folder as installed
// (mode 1777, where only a file's owner may replace or remove it). As root
// the cases run in a child that has become nobody, since permission bits do
// not stop root.

#include "faults/FaultFixture.h"

#include "platform/IniFile.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kExtraKeys = "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=old\r\nEventEvAddr=ev\r\n"
                               "EventPort=9\r\nSchemeName=OLD\r\nTimeout=30\r\n[Pool]\r\nSize=4\r\n";

class UnwritableTest : public FaultStoreTest {
protected:
    // A registry file pointing at `profile` that the unprivileged user may write.
    void PointerWritableByNobody(const std::string &profile) const
    {
        WriteFileBytes(folders.registryFile(), PointerFile(profile));
        GiveToUnprivileged(RegistryFolder());
        GiveToUnprivileged(folders.registryFile());
    }
};

} // namespace

TEST_F(UnwritableTest, ProfileFolderNotWritable)
{
    const std::string office = Profile("Office.ini", kExtraKeys);
    ASSERT_EQ(::chmod(office.c_str(), 0666), 0);   // the file's own bits would let anybody write it
    Legacy("Config.ini", ProfileText("legacy", "", "", "SC"));
    PointerWritableByNobody(office);
    ASSERT_EQ(::chmod(folders.profileFolder().c_str(), 0555), 0);
    const FolderSnapshot before(folders.root());

    const ChildOutcome outcome = RunInChild(AsNobody(), [&] {
        auto store = NewStore();
        store->GetDirectoryConfigurationListExt("");
        EXPECT_EQ(Rows(*store).size(), 1u) << "the folder can still be read";
        ExpectUnableToWrite([&] { store->AddScheme("Branch", "S", "A", "", "", ""); }, InProfiles("Branch.ini"));
        ExpectUnableToWrite([&] { store->AddScheme("Office", "S", "A", "", "", office); }, office);
        ExpectUnableToWrite([&] { store->AddScheme("Branch", "S", "A", "", "", office); }, InProfiles("Branch.ini"));
        EXPECT_FALSE(FileSystem::CopyFileReplacing(InLegacy("Config.ini"), InProfiles("Config.ini")));
        // The migration passes over the copy it cannot make and leaves the
        // pointer alone, since no Config.ini arrived.
        store->SetUpConfigurationDirrectory("");
        int code = 1;
        EXPECT_EQ(store->GetActiveScheme(code), office);
        EXPECT_EQ(code, 0);
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_TRUE(FolderSnapshot::Same(before, FolderSnapshot(folders.root())));
}

TEST_F(UnwritableTest, ProfileNotWritable)
{
    const std::string office = Profile("Office.ini", kExtraKeys);
    ASSERT_EQ(::chmod(office.c_str(), 0444), 0);
    GiveToUnprivileged(folders.profileFolder());
    const FolderSnapshot outside = Outside();

    const ChildOutcome outcome = RunInChild(AsNobody(), [&] {
        auto store = NewStore();
        ExpectUnableToWrite([&] { store->AddScheme("Office", "S", "A", "", "", office); }, office);
        ExpectUnableToWrite([&] { store->AddScheme("Office", "S", "A", "", "", ""); }, office);
        ExpectUnableToWrite([&] { IniFile(office).WriteString("Tolmar", "ServAddr", "x"); }, office);
        // The folder itself takes new profiles: only the file's own bits said no.
        EXPECT_NO_THROW(store->AddScheme("Fresh", "S", "A", "", "", ""));
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_EQ(ReadFileBytes(office), kExtraKeys);
    EXPECT_EQ(ModeOf(office), 0444);
    EXPECT_EQ(FolderEntries(folders.profileFolder()), (std::vector<std::string>{"Fresh.ini", "Office.ini"}));
    EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
}

TEST_F(UnwritableTest, RegistryFolderNotWritable)
{
    const std::string office = Profile("Office.ini", ProfileText("o", "", "", "SO"));
    Profile("Branch.ini", ProfileText("b", "", "", "SB"));
    const struct {
        const char *name;
        bool file;          // the registry file exists (pointing at Office), writable by anybody
        bool folder;        // its folder exists (not writable by the user)
    } cases[] = {
        {"file there, folder read-only", true, true},
        {"no file, folder read-only", false, true},
        {"no folder, config folder read-only", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folders.root() + "/config");
        std::filesystem::create_directories(folders.root() + "/config");
        if (c.folder)
            std::filesystem::create_directories(RegistryFolder());
        if (c.file) {
            WriteFileBytes(folders.registryFile(), PointerFile(office));
            ASSERT_EQ(::chmod(folders.registryFile().c_str(), 0666), 0);
        }
        ASSERT_EQ(::chmod((c.folder ? RegistryFolder() : folders.root() + "/config").c_str(), 0555), 0);
        const FolderSnapshot before(folders.root());

        const ChildOutcome outcome = RunInChild(AsNobody(), [&] {
            auto store = NewStore();
            EXPECT_EQ(store->SetActiveScheme("Branch.ini"), -2);
            int code = 1;
            EXPECT_EQ(store->GetActiveScheme(code), c.file ? office : "");
            EXPECT_EQ(code, c.file ? 0 : -1);
        });
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        EXPECT_TRUE(FolderSnapshot::Same(before, FolderSnapshot(folders.root())));
        ::chmod(RegistryFolder().c_str(), 0755);
        ::chmod((folders.root() + "/config").c_str(), 0755);
    }
}

TEST_F(UnwritableTest, SharedFolderAsInstalledProtectsOtherUsersProfiles)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs a profile of another user: run as root";
    // The installed shared folder: anybody may add profiles, only the owner
    // of one may replace or remove it.
    ASSERT_EQ(::chmod(folders.profileFolder().c_str(), 01777), 0);
    const std::string office = Profile("Office.ini", kExtraKeys);
    ASSERT_EQ(::chmod(office.c_str(), 0666), 0);
    const std::string ownBytes = "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=own\r\nSchemeName=OWN\r\nNote=mine\r\n";
    const std::string own = Profile("Own.ini", ownBytes);
    ASSERT_EQ(::chmod(own.c_str(), 0640), 0);
    GiveToUnprivileged(own);
    const FolderSnapshot outside = Outside();

    const ChildOutcome outcome = RunInChild(AsNobody(), [&] {
        auto store = NewStore();
        ExpectUnableToWrite([&] { store->AddScheme("Office", "S", "A", "", "", office); }, office);
        // A rename that could not remove the old profile must not leave a
        // second one behind: the connection would show up twice.
        ExpectUnableToWrite([&] { store->AddScheme("Branch", "S", "A", "", "", office); }, office);
        EXPECT_FALSE(FileSystem::FileExists(InProfiles("Branch.ini")));
        // Nor may it cost the profile that had the new name before: that one
        // comes back as it was.
        ExpectUnableToWrite([&] { store->AddScheme("Own", "S", "A", "", "", office); }, office);
        // The user's own profiles can be saved and renamed as ever.
        const std::string mine = store->AddScheme("Mine", "S", "A", "", "", "");
        EXPECT_EQ(store->AddScheme("Mine", "S", "B", "", "", mine), mine);
        EXPECT_EQ(store->AddScheme("Mine2", "S", "C", "", "", mine), InProfiles("Mine2.ini"));
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_EQ(ReadFileBytes(office), kExtraKeys);
    EXPECT_EQ(FolderEntries(folders.profileFolder()),
              (std::vector<std::string>{"Mine2.ini", "Office.ini", "Own.ini"}));
    EXPECT_EQ(ReadFileBytes(InProfiles("Mine2.ini")), ProfileText("C", "", "", "S"));
    EXPECT_EQ(ReadFileBytes(own), ownBytes);
    EXPECT_EQ(ModeOf(own), 0640);
    EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
}
