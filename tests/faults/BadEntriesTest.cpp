// Entries named *.ini that are no profile file: a FIFO, a socket, a folder,
// a dangling link and a link loop, in the shared folder and in the old
// per-user one; and a profile that is a link to a file elsewhere. Listing,
// counting, migrating and saving must neither hang (the cases run under a
// watchdog) nor write anything outside the profile folder.

#include "faults/FaultFixture.h"

#include "store/UCommonFunctions.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const ChildOptions kWatched{.watchdogSeconds = 30};

struct BadEntry {
    const char *name;
    // Makes the entry at `path`; `outside` is a folder outside the profile
    // folders for links to point into.
    std::function<void(const std::string &path, const std::string &outside)> make;
    bool replacedBySave;   // a new connection of that name replaces the link itself
};

const BadEntry kBadEntries[] = {
    {"pipe.ini", [](const std::string &path, const std::string &) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
     false},
    {"socket.ini", [](const std::string &path, const std::string &) { MakeSocket(path); }, false},
    {"folder.ini",
     [](const std::string &path, const std::string &) {
         WriteFileBytes(path + "/inside.ini", "[Tolmar]\r\nRegNode=Tolmar7\r\n");
     },
     false},
    // Its target would appear outside if anything wrote through it.
    {"dangling.ini",
     [](const std::string &path, const std::string &outside) {
         ASSERT_EQ(::symlink((outside + "/never-created.ini").c_str(), path.c_str()), 0);
     },
     true},
    {"loop.ini", [](const std::string &path, const std::string &) { ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0); },
     true},
};

class BadEntriesTest : public FaultStoreTest {
public:
    std::string Elsewhere() const { return folders.root() + "/elsewhere"; }

    void MakeBadEntries(const std::string &folder) const
    {
        std::filesystem::create_directories(Elsewhere());
        for (const BadEntry &entry : kBadEntries)
            entry.make(folder + "/" + entry.name, Elsewhere());
    }
};

} // namespace

TEST_F(BadEntriesTest, ListingCountingAndMigrationPassOverThemWithoutBlocking)
{
    MakeBadEntries(folders.profileFolder());
    MakeBadEntries(folders.legacyFolder());
    const std::string good = Profile("Good.ini", ProfileText("good", "", "1", "SG"));
    Legacy("Config.ini", ProfileText("config", "", "2", "SC"));
    const FolderSnapshot outside = Outside();

    const ChildOutcome outcome = RunInChild(kWatched, [&] {
        auto store = NewStore();
        store->GetDirectoryConfigurationListExt("");
        const auto rows = Rows(*store);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], good);
        EXPECT_EQ(FileSystem::FindFiles(folders.profileFolder(), ".ini").size(), 1u + std::size(kBadEntries));
        store->GetDirectoryConfigurationList(folders.profileFolder());
        EXPECT_EQ(store->DirList, std::vector<std::string>{"Good.ini"});
        for (const BadEntry &entry : kBadEntries)
            EXPECT_EQ(store->SetActiveScheme(entry.name), -1) << entry.name << " is no profile";

        auto migrating = NewStore();
        migrating->SetUpConfigurationDirrectory("");
        EXPECT_EQ(migrating->DirList, std::vector<std::string>{"Config.ini"});
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();

    std::vector<std::string> expected{"Config.ini", "Good.ini"};
    for (const BadEntry &entry : kBadEntries)
        expected.push_back(entry.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folders.profileFolder()), expected);
    EXPECT_EQ(ReadFileBytes(folders.registryFile()), PointerFile(InProfiles("Config.ini")) + kMigratedLine);
    EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
}

TEST_F(BadEntriesTest, APointerAtAFifoReadsAsEmptyWithoutBlocking)
{
    MakeBadEntries(folders.profileFolder());
    for (const BadEntry &entry : kBadEntries) {
        SCOPED_TRACE(entry.name);
        WriteFileBytes(folders.registryFile(), PointerFile(InProfiles(entry.name)));
        const ChildOutcome outcome = RunInChild(kWatched, [&] {
            auto store = NewStore();
            int code = 0;
            EXPECT_EQ(store->GetActiveSchemeName(code), "");
            EXPECT_EQ(store->GetActiveParamName("ServAddr", code), "");
            store->GetActiveSchemeCaption(code);
        });
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
}

TEST_F(BadEntriesTest, SavingUnderTheirNamesFailsOrReplacesTheLinkItself)
{
    MakeBadEntries(folders.profileFolder());
    const FolderSnapshot outside = Outside();

    const ChildOutcome outcome = RunInChild(kWatched, [&] {
        auto store = NewStore();
        for (const BadEntry &entry : kBadEntries) {
            SCOPED_TRACE(entry.name);
            const std::string name = TrimFileExtension(entry.name);
            if (entry.replacedBySave)
                EXPECT_EQ(store->AddScheme(name, "S", "A", "", "", ""), InProfiles(entry.name));
            else
                ExpectUnableToWrite([&] { store->AddScheme(name, "S", "A", "", "", ""); }, InProfiles(entry.name));
        }
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();

    for (const BadEntry &entry : kBadEntries) {
        SCOPED_TRACE(entry.name);
        struct stat st {};
        ASSERT_EQ(::lstat(InProfiles(entry.name).c_str(), &st), 0);
        if (entry.replacedBySave) {
            // The link itself became the profile, inside the folder.
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(ReadFileBytes(InProfiles(entry.name)), ProfileText("A", "", "", "S"));
        } else {
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
    }
    EXPECT_EQ(ReadFileBytes(InProfiles("folder.ini/inside.ini")), "[Tolmar]\r\nRegNode=Tolmar7\r\n");
    EXPECT_EQ(FolderEntries(folders.profileFolder()).size(), std::size(kBadEntries));
    EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
}

TEST_F(BadEntriesTest, AProfileLinkedToAFileElsewhereIsReadButNeverWrittenThrough)
{
    const std::string real = Elsewhere() + "/real.ini";
    const std::string realText = ProfileText("real", "ev", "3", "SR") + "[Pool]\r\nSize=4\r\n";
    WriteFileBytes(real, realText);
    for (const char *name : {"Linked.ini", "Moving.ini"})
        ASSERT_EQ(::symlink(real.c_str(), InProfiles(name).c_str()), 0);
    ASSERT_EQ(::symlink(real.c_str(), InLegacy("Config.ini").c_str()), 0);
    const FolderSnapshot outside = Outside();

    const ChildOutcome outcome = RunInChild(kWatched, [&] {
        auto store = NewStore();
        store->GetDirectoryConfigurationListExt("");
        const auto rows = Rows(*store);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{InProfiles("Linked.ini"), "Tolmar7", "real", "ev", "3", "SR",
                                                     "SR - Linked"}));
        // Saving in place and renaming away: the link is replaced or removed,
        // never its target.
        EXPECT_EQ(store->AddScheme("Linked", "NEW", "A", "", "9", InProfiles("Linked.ini")), InProfiles("Linked.ini"));
        EXPECT_EQ(store->AddScheme("Moved", "NEW", "B", "", "9", InProfiles("Moving.ini")), InProfiles("Moved.ini"));
        // The migration copies what the link points at.
        store->SetUpConfigurationDirrectory("");
    });
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();

    EXPECT_EQ(ReadFileBytes(real), realText);
    const std::string kept = "[Pool]\r\nSize=4\r\n";
    for (const auto &[name, serv] : {std::pair<std::string, std::string>{"Linked.ini", "A"}, {"Moved.ini", "B"}}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::lstat(InProfiles(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "a regular file in the profile folder";
        EXPECT_EQ(ReadFileBytes(InProfiles(name)), ProfileText(serv, "", "9", "NEW") + kept);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(InProfiles("Config.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFileBytes(InProfiles("Config.ini")), realText);
    EXPECT_EQ(FolderEntries(folders.profileFolder()), (std::vector<std::string>{"Config.ini", "Linked.ini", "Moved.ini"}));
    EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
}
