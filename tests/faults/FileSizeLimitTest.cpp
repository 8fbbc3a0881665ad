// A disk that fills up during a save: the child writes under a file-size
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored, so that write() fails with EFBIG
// part-way through, as it fails with ENOSPC on a full disk). Saves, renames,
// migration copies and the pointer must fail whole: the error is raised or
// returned, the old files are as they were, and no temporary file or partial
// profile is left.

#include "faults/FaultFixture.h"

#include <filesystem>
#include <functional>

namespace {

constexpr long long kLimit = 1024;

// Bigger than the limit, so that a whole copy of it can never be written.
const std::string kBig = ProfileText("big", "ev", "1", "SB") + "[Padding]\r\nText=" + std::string(3000, 'p') + "\r\n";
const std::string kSmall = ProfileText("small", "", "", "SS");
const std::string kEarlier = "/somewhere/Earlier.ini";

class FileSizeLimitTest : public FaultStoreTest {
protected:
    void Reset() const
    {
        for (const std::string &folder : {folders.profileFolder(), folders.legacyFolder(), RegistryFolder()}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        WriteFileBytes(folders.registryFile(), PointerFile(kEarlier));
    }
};

struct LimitCase {
    const char *name;
    std::function<void(FileSizeLimitTest &)> prepare;
    // Runs in the child under the limit.
    std::function<void(FileSizeLimitTest &, TSysSchemeListManager &)> act;
    // The profile folder afterwards, each file with its bytes.
    std::vector<std::pair<std::string, std::string>> profiles;
    std::string pointer;
    // The copy of an old profile landed, which the registry file records.
    bool migrated = false;
};

} // namespace

TEST_F(FileSizeLimitTest, FailedWritesLeaveTheOldFilesAndNoRemains)
{
    const LimitCase cases[] = {
        {"save in place",
         [](FileSizeLimitTest &t) { t.Profile("Big.ini", kBig); },
         [](FileSizeLimitTest &t, TSysSchemeListManager &store) {
             ExpectUnableToWrite([&] { store.AddScheme("Big", "S", "A", "", "", t.InProfiles("Big.ini")); },
                                 t.InProfiles("Big.ini"));
         },
         {{"Big.ini", kBig}},
         kEarlier},
        {"new profile too big for the disk",
         [](FileSizeLimitTest &t) { t.Profile("Small.ini", kSmall); },
         [](FileSizeLimitTest &t, TSysSchemeListManager &store) {
             ExpectUnableToWrite([&] { store.AddScheme("New", std::string(2000, 's'), "A", "", "", ""); },
                                 t.InProfiles("New.ini"));
         },
         {{"Small.ini", kSmall}},
         kEarlier},
        {"new profile replacing one of the same name",
         [](FileSizeLimitTest &t) { t.Profile("Big.ini", kBig); },
         [](FileSizeLimitTest &t, TSysSchemeListManager &store) {
             ExpectUnableToWrite([&] { store.AddScheme("Big", std::string(2000, 's'), "A", "", "", ""); },
                                 t.InProfiles("Big.ini"));
         },
         {{"Big.ini", kBig}},
         kEarlier},
        {"rename",
         [](FileSizeLimitTest &t) { t.Profile("Big.ini", kBig); },
         [](FileSizeLimitTest &t, TSysSchemeListManager &store) {
             ExpectUnableToWrite([&] { store.AddScheme("Renamed", "S", "A", "", "", t.InProfiles("Big.ini")); },
                                 t.InProfiles("Renamed.ini"));
         },
         {{"Big.ini", kBig}},
         kEarlier},
        {"migration copy into an empty folder",
         [](FileSizeLimitTest &t) {
             t.Legacy("Small.ini", kSmall);
             t.Legacy("Config.ini", kBig);
         },
         [](FileSizeLimitTest &t, TSysSchemeListManager &store) {
             EXPECT_FALSE(FileSystem::CopyFileReplacing(t.InLegacy("Config.ini"), t.InProfiles("Config.ini")));
             // The copy that fails is passed over; the pointer stays, as
             // there is no Config.ini to point at.
             store.SetUpConfigurationDirrectory("");
             EXPECT_EQ(store.SetActiveScheme("Config.ini"), -1);
         },
         {{"Small.ini", kSmall}},
         kEarlier,
         true},
        {"migration copy over an older profile",
         [](FileSizeLimitTest &t) {
             t.Legacy("Config.ini", kBig);
             t.Profile("Config.ini", kSmall);
         },
         [](FileSizeLimitTest &, TSysSchemeListManager &store) { store.SetUpConfigurationDirrectory(""); },
         {{"Config.ini", kSmall}},
         "Config.ini"},
        {"pointer in a registry file that has grown past the limit",
         [](FileSizeLimitTest &t) {
             t.Profile("Small.ini", kSmall);
             WriteFileBytes(t.folders.registryFile(),
                            PointerFile(kEarlier) + "\"History\"=\"" + std::string(2000, 'h') + "\"\n");
         },
         [](FileSizeLimitTest &, TSysSchemeListManager &store) { EXPECT_EQ(store.SetActiveScheme("Small.ini"), -2); },
         {{"Small.ini", kSmall}},
         kEarlier},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.prepare(*this);
        const std::string registry = ReadFileBytes(folders.registryFile());
        const FolderSnapshot legacy(folders.legacyFolder());
        const FolderSnapshot outside = Outside();

        const ChildOutcome outcome = RunInChild({.fileSizeLimit = kLimit}, [&] {
            auto store = NewStore();
            c.act(*this, *store);
        });
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();

        std::vector<std::string> names;
        for (const auto &[name, bytes] : c.profiles) {
            names.push_back(name);
            EXPECT_EQ(ReadFileBytes(InProfiles(name)), bytes) << name;
        }
        EXPECT_EQ(FolderEntries(folders.profileFolder()), names);
        EXPECT_EQ(FolderEntries(RegistryFolder()), std::vector<std::string>{"registry.reg"});
        const std::string pointer = c.pointer.front() == '/' ? c.pointer : InProfiles(c.pointer);
        const std::string record = c.migrated ? kMigratedLine : "";
        if (pointer == kEarlier)
            EXPECT_EQ(ReadFileBytes(folders.registryFile()), registry + record);
        else
            EXPECT_EQ(ReadFileBytes(folders.registryFile()), PointerFile(pointer) + record);
        EXPECT_TRUE(FolderSnapshot::Same(legacy, FolderSnapshot(folders.legacyFolder())));
        EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
    }
}

TEST_F(FileSizeLimitTest, TheSameWritesLandWithoutTheLimit)
{
    // The cases above fail for the limit alone: without it each one succeeds.
    Profile("Big.ini", kBig);
    Legacy("Config.ini", kBig);
    const ChildOutcome outcome = RunInChild({}, [&] {
        auto store = NewStore();
        EXPECT_NO_THROW(store->AddScheme("Big", "S", "A", "", "", InProfiles("Big.ini")));
        EXPECT_NO_THROW(store->AddScheme("Renamed", "S", "A", "", "", InProfiles("Big.ini")));
        EXPECT_NO_THROW(store->AddScheme("New", std::string(2000, 's'), "A", "", "", ""));
        EXPECT_TRUE(FileSystem::CopyFileReplacing(InLegacy("Config.ini"), InProfiles("Config.ini")));
        EXPECT_EQ(store->SetActiveScheme("Config.ini"), 0);
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    EXPECT_EQ(FolderEntries(folders.profileFolder()), (std::vector<std::string>{"Config.ini", "New.ini", "Renamed.ini"}));
}
