// The calls that the window and the command line make: save with its
// conflicts, delete with the pointer's repair, which profile counts as
// active, when the migration is due, and a profile loaded for editing.

#include "StoreFixture.h"

#include "platform/FileSystem.h"

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

class ProfileRulesTest : public StoreTest {
protected:
    std::string Path(const std::string &name) const { return folders.profileFolder() + "/" + name + ".ini"; }
    std::string Add(const std::string &name, const std::string &scheme)
    {
        return Profile(name + ".ini", ProfileText(name + ":211", "", "7000", scheme));
    }
    void Activate(const std::string &path) { ASSERT_EQ(store->ActivateProfile(path).code, 0); }
    static ConnectionProfile Values(const std::string &name, const std::string &scheme)
    {
        return {name, scheme, "new:211", "", "8000"};
    }
};

} // namespace

TEST_F(ProfileRulesTest, ASaveOverAnotherProfileNeedsConsent)
{
    const std::string office = Add("Office", "MAIN");
    const std::string branch = Add("Branch", "BR");
    const auto before = ReadFileBytes(office);

    // A new connection named like a profile, and a rename onto one.
    const SaveRequest requests[] = {
        SaveRequest::New(Values("Office", "X")),
        SaveRequest::Edit(*store->LoadProfile(branch), Values("Office", "X")),
    };
    for (const SaveRequest &request : requests) {
        const SaveResult refused = store->SaveProfile(request);
        EXPECT_EQ(refused.conflict, SaveConflict::NameTaken);
        EXPECT_EQ(ReadFileBytes(office), before);
        EXPECT_TRUE(FileSystem::FileExists(branch));
    }
    SaveConsent consent;
    consent.Allow(SaveConflict::NameTaken);
    const SaveResult saved = store->SaveProfile(requests[1], consent);
    ASSERT_TRUE(saved.Saved());
    EXPECT_EQ(saved.path, office);
    EXPECT_FALSE(FileSystem::FileExists(branch));

    // Saving a profile under its own name replaces nothing and never asks.
    EXPECT_TRUE(store->SaveProfile(SaveRequest::Edit(*store->LoadProfile(office), Values("Office", "Y"))).Saved());
}

TEST_F(ProfileRulesTest, ANameThatCanNeverBeSavedIsRefusedBeforeAnyConflict)
{
    Add("Office", "MAIN");
    const auto before = FolderEntries(folders.profileFolder());
    EXPECT_THROW(store->SaveProfile(SaveRequest::New(Values("../Office", "X"))), std::invalid_argument);
    ConnectionProfile broken = Values("Office", "X");
    broken.serverAddress = "a\r\nSchemeName=EVIL";
    EXPECT_THROW(store->SaveProfile(SaveRequest::New(broken)), std::invalid_argument);
    EXPECT_EQ(FolderEntries(folders.profileFolder()), before);
}

// Which profile the pointer names after a delete. A is first in the list;
// a case is told apart only where the pointer would not land there anyway.
TEST_F(ProfileRulesTest, DeleteMovesThePointerOnlyOffTheDeletedProfile)
{
    const struct {
        const char *name;
        const char *active;      // the profile the pointer names before; "gone": a file that is no more
        const char *deleted;
        const char *expected;    // the pointer afterwards
        bool moved;
    } cases[] = {
        {"the active one goes", "C", "C", "A", true},
        {"another one goes", "C", "A", "C", false},
        {"the pointer named nothing", "gone", "C", "A", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *name : {"A", "B", "C"})
            Add(name, std::string("S") + name);
        Activate(Path(std::string(c.active) == "gone" ? "B" : c.active));
        if (std::string(c.active) == "gone")
            std::filesystem::remove(Path("B"));

        const DeleteResult result = store->DeleteProfile(Path(c.deleted));
        EXPECT_TRUE(result.error.empty()) << result.error;
        EXPECT_FALSE(FileSystem::FileExists(Path(c.deleted)));
        EXPECT_EQ(Pointer(), Path(c.expected));
        EXPECT_EQ(result.activeScheme, Path(c.expected));
        EXPECT_EQ(result.pointerMoved, c.moved);
        std::filesystem::remove_all(folders.profileFolder());
        std::filesystem::create_directories(folders.profileFolder());
    }
}

TEST_F(ProfileRulesTest, DeletingTheLastProfileLeavesThePointer)
{
    const std::string a = Add("A", "SA");
    Activate(a);
    const DeleteResult result = store->DeleteProfile(a);
    EXPECT_EQ(store->ConfigurationList()->RecordCount(), 0);
    EXPECT_TRUE(result.activeScheme.empty());
    EXPECT_FALSE(result.pointerMoved);
    EXPECT_EQ(Pointer(), a);
}

TEST_F(ProfileRulesTest, ADeleteRefusedChangesNothingAndOneAlreadyDoneCountsAsDone)
{
    const std::string a = Add("A", "SA");
    const std::string b = Add("B", "SB");
    Activate(a);
    store->GetDirectoryConfigurationListExt("");

    // A folder stands where the profile was listed.
    std::filesystem::remove(a);
    std::filesystem::create_directory(a);
    DeleteResult result = store->DeleteProfile(a);
    EXPECT_EQ(result.error.rfind("Не удалось удалить соединение «A»:\n", 0), 0u) << result.error;
    EXPECT_TRUE(FileSystem::GetPathInfo(a).IsDirectory());
    EXPECT_EQ(Pointer(), a);
    EXPECT_EQ(store->ConfigurationList()->RecordCount(), 2);   // the listing before, untouched

    // Someone else removed B first.
    std::filesystem::remove(b);
    result = store->DeleteProfile(b);
    EXPECT_TRUE(result.error.empty());
    EXPECT_TRUE(result.alreadyGone);
    EXPECT_EQ(store->ConfigurationList()->RecordCount(), 0);
}

TEST_F(ProfileRulesTest, TheActiveProfileIsTheFileThePointerNamesNotItsSchemeName)
{
    const std::string a = Add("A", "SAME");
    const std::string b = Add("B", "SAME");
    EXPECT_FALSE(store->IsActiveProfile(a));
    Activate(b);
    EXPECT_FALSE(store->IsActiveProfile(a));
    EXPECT_TRUE(store->IsActiveProfile(b));
    EXPECT_TRUE(store->IsActiveProfile(folders.profileFolder() + "//B.ini"));
    EXPECT_FALSE(store->IsActiveProfile(""));
}

TEST_F(ProfileRulesTest, TheMigrationIsDueWhileTheFolderHoldsNoIniEntry)
{
    EXPECT_TRUE(store->MigrationDue());
    Profile("notes.txt", "not a profile");
    EXPECT_TRUE(store->MigrationDue());
    // Any "*.ini" entry counts, a profile or not.
    std::filesystem::create_directory(folders.profileFolder() + "/folder.ini");
    EXPECT_FALSE(store->MigrationDue());
}

TEST_F(ProfileRulesTest, ALoadedProfileHoldsEveryKeyAndTheFileAsItWas)
{
    // Three keys: the catalogue's key-count rule reads no EventPort here, the editor must.
    const std::string bytes = "[Tolmar]\r\nSchemeName=MAIN\r\nServAddr=srv\r\nEventPort=9000\r\n";
    const std::string path = Profile("Office.ini", bytes);
    const std::optional<StoredProfile> loaded = store->LoadProfile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->path, path);
    EXPECT_EQ(loaded->profile, (ConnectionProfile{"Office", "MAIN", "srv", "", "9000"}));
    EXPECT_EQ(loaded->bytes, bytes);
    EXPECT_EQ(store->ProfilePath("Office"), path);

    std::filesystem::create_directory(folders.profileFolder() + "/Folder.ini");
    EXPECT_FALSE(store->LoadProfile(folders.profileFolder() + "/Folder.ini"));
    EXPECT_FALSE(store->LoadProfile(folders.profileFolder() + "/Missing.ini"));
}

TEST_F(ProfileRulesTest, LeftoversOfKilledWritesGoAtStartButNothingElse)
{
    const std::string registryFolder = std::filesystem::path(folders.registryFile()).parent_path().string();
    std::filesystem::create_directories(registryFolder);
    const auto make = [](const std::string &path, std::chrono::seconds age) {
        WriteFileBytes(path, "half");
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
        return path;
    };
    const std::vector<std::string> gone = {
        make(folders.profileFolder() + "/.Office.ini.tmp-a1B2c3", std::chrono::minutes(5)),
        make(registryFolder + "/.registry.reg.tmp-Zz9yY8", std::chrono::minutes(5)),
    };
    const std::vector<std::string> kept = {
        // A write under way in another copy.
        make(folders.profileFolder() + "/.Branch.ini.tmp-q1w2e3", std::chrono::seconds(0)),
        // Not a name our writes use.
        make(folders.profileFolder() + "/.notes.tmp-abc", std::chrono::minutes(5)),
        make(folders.profileFolder() + "/Office.ini.tmp-a1B2c3", std::chrono::minutes(5)),
        Add("Office", "MAIN"),
    };
    std::string others;
    if (::geteuid() == 0) {
        others = make(folders.profileFolder() + "/.Theirs.ini.tmp-x9x9x9", std::chrono::minutes(5));
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    }
    store->RemoveLeftovers();
    for (const std::string &path : gone)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string &path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    if (!others.empty())
        EXPECT_TRUE(std::filesystem::exists(others)) << "another user's file was removed";
}

TEST_F(ProfileRulesTest, ANameIsTakenByAnythingThatStandsUnderItsProfileName)
{
    Add("Office", "MAIN");
    std::filesystem::create_directory(Path("Folder"));
    std::filesystem::create_symlink(folders.root() + "/nowhere", Path("Dangling"));
    Profile("notes.txt", "");
    const struct {
        const char *name;
        bool taken;
    } cases[] = {{"Office", true}, {"Folder", true}, {"Dangling", true}, {"office", false}, {"notes", false},
                 {"Office (копия)", false}};
    for (const auto &c : cases)
        EXPECT_EQ(store->ConnectionNameTaken(c.name), c.taken) << c.name;
}
