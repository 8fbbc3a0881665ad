// Two processes saving at once, many rounds: each sets keys of its own in
// one shared profile, both save the same connection, each saves a connection
// of its own, each sets registry values of its own and the pointer. The
// folder lock and the re-read under it must lose no update and tear no file.

#include "faults/FaultFixture.h"

#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kRounds = 40;
const char *const kWriters[] = {"A", "B"};

std::string SameVersion(const std::string &writer, int round)
{
    return ProfileText(writer + "-srv-" + std::to_string(round), "", std::to_string(round), writer + "-scheme");
}

class ConcurrencyTest : public FaultStoreTest {
public:
    void Write(const std::string &w, int goFd) const
    {
        char go = 0;
        while (::read(goFd, &go, 1) < 0 && errno == EINTR) {
        }
        auto store = NewStore();
        Registry reg;
        const std::string same = InProfiles("Same.ini");
        const std::string own = InProfiles("Own" + w + ".ini");
        for (int i = 0; i < kRounds; ++i) {
            const std::string n = std::to_string(i);
            IniFile(InProfiles("Shared.ini")).WriteString("Tolmar", w + "-" + n, n);
            store->AddScheme("Same", w + "-scheme", w + "-srv-" + n, "", n, i % 2 ? same : "");
            store->AddScheme("Own" + w, w + "-scheme", "own-" + n, "", n, i % 2 ? own : "");
            ASSERT_TRUE(reg.OpenKey(kStoreKey, true));
            reg.WriteString(w + "-" + n, n);
            reg.CloseKey();
            ASSERT_EQ(store->SetActiveScheme("Own" + w + ".ini"), 0);
        }
    }
};

} // namespace

TEST_F(ConcurrencyTest, TwoWritersLoseNoUpdateAndTearNoFile)
{
    Profile("Shared.ini", "[Tolmar]\r\nRegNode=Tolmar7\r\n");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (const char *w : kWriters)
        writers.push_back(std::make_unique<ChildProcess>(ChildOptions{.watchdogSeconds = 120},
                                                         [&, w] { Write(w, go[0]); }));
    // Both start at once.
    ASSERT_EQ(::write(go[1], "GO", 2), 2);
    ::close(go[0]);
    ::close(go[1]);
    for (auto &writer : writers) {
        const ChildOutcome outcome = writer->Wait();
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }

    const IniFile shared(InProfiles("Shared.ini"));
    EXPECT_EQ(shared.ReadSection("Tolmar").size(), 1u + 2 * kRounds);
    for (const char *w : kWriters)
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(shared.ReadString("Tolmar", std::string(w) + "-" + std::to_string(i), "lost"),
                      std::to_string(i))
                << w << " " << i;

    const std::string same = ReadFileBytes(InProfiles("Same.ini"));
    const IniFile sameFile(InProfiles("Same.ini"));
    const std::string writer = sameFile.ReadString("Tolmar", "SchemeName", "").substr(0, 1);
    const std::string port = sameFile.ReadString("Tolmar", "EventPort", "");
    ASSERT_FALSE(writer.empty() || port.empty()) << same;
    EXPECT_EQ(same, SameVersion(writer, std::stoi(port)));
    EXPECT_EQ(std::stoi(port), kRounds - 1) << "the last save of either writer is the one that stays";

    for (const char *w : kWriters)
        EXPECT_EQ(ReadFileBytes(InProfiles(std::string("Own") + w + ".ini")),
                  ProfileText("own-" + std::to_string(kRounds - 1), "", std::to_string(kRounds - 1),
                              std::string(w) + "-scheme"));
    EXPECT_EQ(FolderEntries(folders.profileFolder()),
              (std::vector<std::string>{"OwnA.ini", "OwnB.ini", "Same.ini", "Shared.ini"}));

    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kStoreKey, false));
    for (const char *w : kWriters)
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(reg.ReadString(std::string(w) + "-" + std::to_string(i)), std::to_string(i)) << w << " " << i;
    const std::string pointer = reg.ReadString(kPointerName);
    EXPECT_TRUE(pointer == InProfiles("OwnA.ini") || pointer == InProfiles("OwnB.ini")) << pointer;
    const std::string text = ReadFileBytes(folders.registryFile());
    EXPECT_EQ(text.find(kOurKeyLine), text.rfind(kOurKeyLine)) << "the key was added twice";
    EXPECT_EQ(FolderEntries(RegistryFolder()), std::vector<std::string>{"registry.reg"});
}
