// SIGKILL at random moments while a process saves profiles and sets the
// pointer (the moments are drawn from a fixed seed, so every run tries the
// same delays; what a delay hits still varies, which is why the test checks
// invariants only). After each kill every profile reads as one whole
// version, the registry file parses and reads, and a temporary file that the
// kill left behind is never listed, counted or migrated. A kill that leaves
// a new temporary file landed inside a save, between the file's creation and
// its rename: the rounds go on until enough kills did, or fail.

#include "faults/FaultFixture.h"

#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr int kProfiles = 3;
constexpr int kRoundsPerSeed = 100;
// Where saves are quick (a folder in memory) few delays hit one; more rounds
// are tried, up to this many, until this many kills landed inside a save.
constexpr int kMaxRoundsPerSeed = 1500;
constexpr int kKillsInsideASave = 5;
// Enough to land anywhere in the first few saves of a round.
constexpr int kMaxDelayMicroseconds = 15000;

std::string ProfileName(int k)
{
    return "P" + std::to_string(k);
}

// Version `v` of a profile: every key says which version it belongs to, and
// the scheme name is long enough that a save takes more than one write call's
// worth of time to get through the disk.
std::string Scheme(long v)
{
    return "S" + std::to_string(v) + "-" + std::string(4000, 's');
}

std::string Version(long v)
{
    const std::string n = std::to_string(v);
    return ProfileText("srv-" + n, "ev-" + n, n, Scheme(v));
}

// ".P1.ini.tmp-Ab12Cd": what a save leaves when it is killed before its rename.
bool IsTemporaryName(const std::string &name)
{
    const auto at = name.rfind(".tmp-");
    if (name.empty() || name.front() != '.' || at == std::string::npos || name.size() != at + 11)
        return false;
    for (std::size_t i = at + 5; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

class KillTest : public FaultStoreTest, public ::testing::WithParamInterface<unsigned> {
public:
    std::string Path(int k) const { return InLegacy(ProfileName(k) + ".ini"); }

    // The writer: profiles in the old per-user folder (so that the migration
    // can be tried on what the kills left), pointer in the registry file.
    void SaveForever(long base) const
    {
        TSysSchemeListManager store(folders.root() + "/bin/tool", folders.legacyFolder());
        ChildProcess::SignalReady();
        for (long i = 0;; ++i) {
            const long v = base + i;
            const int k = static_cast<int>(i % kProfiles);
            const std::string n = std::to_string(v);
            // Alternately a new connection (replaced whole) and an edit in place.
            store.AddScheme(ProfileName(k), Scheme(v), "srv-" + n, "ev-" + n, n, i % 2 ? Path(k) : "");
            if (store.SetActiveScheme(ProfileName(k) + ".ini") != 0) {
                ADD_FAILURE() << "the pointer was not set";
                return;
            }
        }
    }

    // Adds the temporary files of profiles and of the registry file that are
    // there now to `leftovers`; true when one of them is new.
    bool NewLeftover(std::set<std::string> &leftovers) const
    {
        bool added = false;
        for (const std::string &folder : {folders.legacyFolder(), RegistryFolder()})
            for (const std::string &name : FolderEntries(folder))
                if (IsTemporaryName(name))
                    added |= leftovers.insert(folder + "/" + name).second;
        return added;
    }

    // What must hold after any kill.
    void CheckState() const
    {
        std::vector<std::string> profiles;
        for (const std::string &name : FolderEntries(folders.legacyFolder())) {
            if (IsTemporaryName(name))
                continue;
            const std::string path = InLegacy(name);
            const std::string port = IniFile(path).ReadString("Tolmar", "EventPort", "");
            ASSERT_FALSE(port.empty()) << name << " holds no whole version: " << ReadFileBytes(path).size() << " bytes";
            EXPECT_EQ(ReadFileBytes(path), Version(std::stol(port))) << name;
            profiles.push_back(name);
        }
        for (const std::string &name : profiles)
            EXPECT_TRUE(name == "P0.ini" || name == "P1.ini" || name == "P2.ini") << name;

        TSysSchemeListManager store(folders.root() + "/bin/tool", folders.legacyFolder());
        EXPECT_EQ(FileSystem::FindFiles(folders.legacyFolder(), ".ini"), profiles);
        store.GetDirectoryConfigurationList(folders.legacyFolder());
        EXPECT_EQ(store.DirList, profiles);
        store.GetDirectoryConfigurationListExt("");
        EXPECT_EQ(Rows(store).size(), profiles.size());

        // The registry file: not there yet, the key alone (killed between
        // creating the key and writing the value), or the pointer to a
        // profile that is there.
        if (!FileSystem::FileExists(folders.registryFile()))
            return;
        const std::string text = ReadFileBytes(folders.registryFile());
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(kStoreKey, false)) << text;
        if (text == kRegistryHead + kOurKeyLine)
            return;
        const std::string pointer = reg.ReadString(kPointerName);
        EXPECT_EQ(text, PointerFile(pointer));
        EXPECT_TRUE(pointer == Path(0) || pointer == Path(1) || pointer == Path(2)) << pointer;
        int code = 1;
        EXPECT_EQ(store.GetActiveScheme(code), pointer);
        EXPECT_EQ(code, 0);
    }
};

} // namespace

TEST_P(KillTest, EveryFileIsWholeAfterAKill)
{
    std::mt19937 random(GetParam());
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    std::set<std::string> leftovers;
    int insideASave = 0;
    int round = 0;
    for (; round < kMaxRoundsPerSeed && (round < kRoundsPerSeed || insideASave < kKillsInsideASave); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChildProcess child({}, [&] { SaveForever(1000000L * round); });
        ASSERT_TRUE(child.WaitUntilReady()) << child.Wait().Describe();
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        child.Kill(SIGKILL);
        const ChildOutcome outcome = child.Wait();
        ASSERT_TRUE(outcome.KilledBy(SIGKILL)) << "the writer stopped before the kill: " << outcome.Describe();
        insideASave += NewLeftover(leftovers) ? 1 : 0;
        CheckState();
        if (HasFailure())
            return;
    }
    std::cout << "[   INFO   ] kills inside a save: " << insideASave << " of " << round << "\n";
    ASSERT_GE(insideASave, kKillsInsideASave) << "too few kills landed between a temporary file's creation and "
                                                 "its rename to show that a save survives them";

    // What the kills left is migrated: the profiles, never a temporary file.
    const FolderSnapshot legacy(folders.legacyFolder());
    auto store = NewStore();
    store->SetUpConfigurationDirrectory("");
    const std::vector<std::string> profiles = FileSystem::FindFiles(folders.legacyFolder(), ".ini");
    EXPECT_EQ(FolderEntries(folders.profileFolder()), profiles);
    for (const std::string &name : profiles)
        EXPECT_EQ(ReadFileBytes(InProfiles(name)), ReadFileBytes(InLegacy(name))) << name;
    EXPECT_TRUE(FolderSnapshot::Same(legacy, FolderSnapshot(folders.legacyFolder())));
}

INSTANTIATE_TEST_SUITE_P(Seeds, KillTest, ::testing::Values(20240611u, 7u, 1234567u));
