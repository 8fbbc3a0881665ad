// The store calls that a program without a window leans on: the shared
// folder named without being made, why a folder cannot be used, the pointer
// read once for many profiles, a bundle checked before anything is written,
// whether a save would change a file at all, and a save that keeps the
// active connection active through a rename.

#include "StoreFixture.h"

#include "platform/FileSystem.h"
#include "store/PointerTarget.h"
#include "store/ProfileFolderCheck.h"
#include "store/SaveKeepingActive.h"

#include <filesystem>
#include <unistd.h>

namespace {

class CommandLineCallsTest : public StoreTest {
protected:
    std::string Add(const std::string &name, const std::string &scheme)
    {
        return Profile(name + ".ini", ProfileText(name + ":211", "", "7000", scheme));
    }
    StoredProfile Load(const std::string &path) { return *store->LoadProfile(path); }
};

} // namespace

TEST_F(CommandLineCallsTest, TheSharedFolderIsNamedWithoutBeingMade)
{
    std::filesystem::remove_all(folders.commonAppData());
    EXPECT_EQ(TSysSchemeListManager::SharedProfileFolder(), folders.profileFolder());
    EXPECT_FALSE(std::filesystem::exists(folders.commonAppData()));
}

TEST_F(CommandLineCallsTest, AFolderThatCannotBeUsedIsToldWhy)
{
    const std::string file = Add("Office", "MAIN");
    const struct {
        std::string folder;
        FolderUse use;
        const char *problem;   // the start of the reason; empty: usable
    } cases[] = {
        {folders.profileFolder(), FolderUse::Read, ""},
        {folders.profileFolder(), FolderUse::Write, ""},
        {folders.root() + "/missing", FolderUse::Read, "Папка профилей «"},
        {file + "/below", FolderUse::Read, "Папка профилей «"},
        {file, FolderUse::Write, "«"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string problem = ProfileFolderProblem(c.folder, c.use);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            EXPECT_NE(problem.find(c.folder), std::string::npos) << problem;
        }
    }
    // A read-only file system tells writing apart from reading; as root,
    // permission bits would not (the command-line tests try them as nobody).
    if (::access("/proc", W_OK) != 0) {
        EXPECT_EQ(ProfileFolderProblem("/proc", FolderUse::Read), "");
        EXPECT_NE(ProfileFolderProblem("/proc", FolderUse::Write), "");
    }
}

TEST_F(CommandLineCallsTest, ThePointerReadOnceNamesItsProfileHoweverSpelt)
{
    const std::string office = Add("Office", "MAIN");
    const std::string branch = Add("Branch", "BR");
    std::filesystem::create_symlink(folders.profileFolder(), folders.root() + "/link");
    ASSERT_EQ(store->ActivateProfile(office).code, 0);

    const PointerTarget active(Pointer());
    EXPECT_TRUE(active.Names(office));
    EXPECT_TRUE(active.Names(folders.root() + "/link/Office.ini"));
    EXPECT_TRUE(active.Names(folders.profileFolder() + "//./Office.ini"));
    EXPECT_FALSE(active.Names(branch));
    EXPECT_FALSE(active.Names(""));
    // Nothing named, or a file that is gone: only the very text matches.
    EXPECT_FALSE(PointerTarget("").Names(""));
    EXPECT_FALSE(PointerTarget("").Names(office));
    std::filesystem::remove(office);
    EXPECT_TRUE(active.Names(office));
    EXPECT_FALSE(PointerTarget(office).Names(folders.root() + "/link/Office.ini"));
}

TEST_F(CommandLineCallsTest, ACheckRefusesWhatASaveWouldWithTheReasonAndNothingWritten)
{
    const auto before = FolderEntries(folders.profileFolder());
    const struct {
        ConnectionProfile profile;
        const char *reason;
    } cases[] = {
        {{"../Office", "S", "A", "", ""}, "Название соединения не может содержать символы «/» и «\\»."},
        {{"", "S", "A", "", ""}, "Название соединения не задано."},
        {{"Office", "S", "A\nSchemeName=EVIL", "", ""},
         "Значение ServAddr соединения «Office» не может содержать перевод строки или нулевой символ."},
        {{"Office", "S", "A", "", std::string("70\0" "00", 5)},
         "Значение EventPort соединения «Office» не может содержать перевод строки или нулевой символ."},
        {{"Office", "S\r", "A", "", ""},
         "Значение SchemeName соединения «Office» не может содержать перевод строки или нулевой символ."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            ProfileSaver::Check(c.profile);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
        EXPECT_THROW(store->SaveProfile(SaveRequest::New(c.profile)), std::invalid_argument);
    }
    EXPECT_NO_THROW(ProfileSaver::Check({"Office", "S", " A ", "", ""}));
    EXPECT_EQ(FolderEntries(folders.profileFolder()), before);
}

// Changes is what makes a second apply write nothing: it must say "no"
// exactly when saving would leave every byte as it is.
TEST_F(CommandLineCallsTest, ASaveChangesTheFileUnlessItHoldsExactlyWhatTheSaveWrites)
{
    const struct {
        const char *name;
        std::string bytes;
        ConnectionProfile values;
        bool changes;
    } cases[] = {
        {"as the store writes it", ProfileText("srv", "", "7000", "MAIN"), {"P", "MAIN", "srv", "", "7000"}, false},
        {"another value", ProfileText("srv", "", "7000", "MAIN"), {"P", "MAIN", "srv", "", "7001"}, true},
        {"a new name", ProfileText("srv", "", "7000", "MAIN"), {"Q", "MAIN", "srv", "", "7000"}, true},
        {"same values, written by hand", "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr = srv\r\nEventEvAddr=\r\n"
                                         "EventPort=7000\r\nSchemeName=MAIN\r\n",
         {"P", "MAIN", "srv", "", "7000"}, true},
        {"another RegNode", "[Tolmar]\r\nRegNode=Other\r\nServAddr=srv\r\nEventEvAddr=\r\nEventPort=7000\r\n"
                            "SchemeName=MAIN\r\n",
         {"P", "MAIN", "srv", "", "7000"}, true},
        {"other keys and sections stay", "[Before]\r\nx=1\r\n" + ProfileText("srv", "", "7000", "MAIN")
                                             + "Extra=1\r\n",
         {"P", "MAIN", "srv", "", "7000"}, false},
        {"a blank the reading drops", ProfileText(" srv", "", "7000", "MAIN"), {"P", "MAIN", " srv", "", "7000"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Profile("P.ini", c.bytes);
        const StoredProfile stored = Load(path);
        EXPECT_EQ(ProfileSaver::Changes(stored, c.values), c.changes);
        if (c.values.name != "P")
            continue;
        // After one save the file holds what the save writes.
        ASSERT_TRUE(store->SaveProfile(SaveRequest::Edit(stored, c.values)).Saved());
        EXPECT_FALSE(ProfileSaver::Changes(Load(path), c.values));
        EXPECT_EQ(c.changes, ReadFileBytes(path) != c.bytes);
    }
}

TEST_F(CommandLineCallsTest, ARenamedActiveProfileStaysActive)
{
    const std::string office = Add("Office", "MAIN");
    const std::string branch = Add("Branch", "BR");
    ASSERT_EQ(store->ActivateProfile(office).code, 0);

    // Another profile renamed: the pointer stays where it was.
    KeptActiveSave saved =
        SaveKeepingActive(*store, SaveRequest::Edit(Load(branch), {"Depot", "BR", "b", "", ""}));
    EXPECT_TRUE(saved.save.Saved());
    EXPECT_FALSE(saved.wasActive);
    EXPECT_FALSE(saved.pointerMoved);
    EXPECT_EQ(Pointer(), office);

    // The active one edited in place: nothing to move.
    saved = SaveKeepingActive(*store, SaveRequest::Edit(Load(office), {"Office", "MAIN", "x", "", ""}));
    EXPECT_TRUE(saved.wasActive);
    EXPECT_FALSE(saved.pointerMoved);
    EXPECT_EQ(Pointer(), office);

    // The active one renamed: the pointer follows it.
    saved = SaveKeepingActive(*store, SaveRequest::Edit(Load(office), {"Head", "MAIN", "x", "", ""}));
    EXPECT_TRUE(saved.pointerMoved);
    EXPECT_EQ(Pointer(), folders.profileFolder() + "/Head.ini");
}
