// Two processes saving at once, many rounds: each sets keys of its own in
// one shared profile, both save the same connection, each saves a connection
// of its own, each sets registry values of its own and the pointer. The
// folder lock and the re-read under it must lose no update and tear no file.
// The test holds the profile folder's lock at the start of each round until
// both writers have begun it, so that their writes overlap in time however
// quick the disk or busy the processors; the times of the rounds show it.

#include "faults/FaultFixture.h"

#include "platform/FolderLock.h"
#include "platform/IniFile.h"
#include "platform/LockDeadline.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 40;
const char *const kWriters[] = {"A", "B"};
// Longer than anything here should take: a guard against hanging, not a measure.
constexpr std::chrono::seconds kPatience{60};

std::string SameVersion(const std::string &writer, int round)
{
    return ProfileText(writer + "-srv-" + std::to_string(round), "", std::to_string(round), writer + "-scheme");
}

// One round of one writer, in nanoseconds of the monotonic clock, which all
// processes share.
struct Span {
    long long begin = 0;
    long long end = 0;
};

long long Now()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool Send(int fd, const void *data, std::size_t size)
{
    ssize_t n = 0;
    while ((n = ::write(fd, data, size)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(size);
}

// False when nothing came in kPatience or the other end was closed.
bool Receive(int fd, void *data, std::size_t size)
{
    auto *at = static_cast<char *>(data);
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) <= 0)
            return false;
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The pipes between the test and each writer: the test's go for a round, and
// the writer's reports (a byte once the round has begun, then its span).
// Each process keeps only the ends that it uses, so that a process that
// stops is seen at once (end of file) rather than waited for.
class Pipes {
public:
    enum { GoA, GoB, ReportA, ReportB, kCount };
    Pipes()
    {
        for (auto &p : fd_)
            EXPECT_EQ(::pipe(p), 0);
    }
    ~Pipes() { KeepOnly({}); }
    Pipes(const Pipes &) = delete;
    Pipes &operator=(const Pipes &) = delete;

    int Read(int pipe) const { return fd_[pipe][0]; }
    int Write(int pipe) const { return fd_[pipe][1]; }
    void KeepOnly(std::initializer_list<int> kept)
    {
        for (auto &p : fd_)
            for (int &fd : p)
                if (fd >= 0 && std::find(kept.begin(), kept.end(), fd) == kept.end()) {
                    ::close(fd);
                    fd = -1;
                }
    }

private:
    int fd_[kCount][2] = {};
};

class ConcurrencyTest : public FaultStoreTest {
public:
    void Write(const std::string &w, Pipes &pipes, int go, int report) const
    {
        pipes.KeepOnly({go, report});
        auto store = NewStore();
        Registry reg;
        const std::string same = InProfiles("Same.ini");
        const std::string own = InProfiles("Own" + w + ".ini");
        for (int i = 0; i < kRounds; ++i) {
            char byte = 0;
            ASSERT_TRUE(Receive(go, &byte, 1)) << "no go for round " << i;
            // The round's first write waits for the test's lock, however long
            // the other writer takes to begin: it never goes on without it.
            const LockDeadline patience(kPatience);
            Span span;
            span.begin = Now();
            ASSERT_TRUE(Send(report, &byte, 1));
            const std::string n = std::to_string(i);
            IniFile(InProfiles("Shared.ini")).WriteString("Tolmar", w + "-" + n, n);
            store->AddScheme("Same", w + "-scheme", w + "-srv-" + n, "", n, i % 2 ? same : "");
            store->AddScheme("Own" + w, w + "-scheme", "own-" + n, "", n, i % 2 ? own : "");
            ASSERT_TRUE(reg.OpenKey(kStoreKey, true));
            reg.WriteString(w + "-" + n, n);
            reg.CloseKey();
            ASSERT_EQ(store->SetActiveScheme("Own" + w + ".ini"), 0);
            span.end = Now();
            ASSERT_TRUE(Send(report, &span, sizeof span));
        }
    }
};

} // namespace

TEST_F(ConcurrencyTest, TwoWritersLoseNoUpdateAndTearNoFile)
{
    Profile("Shared.ini", "[Tolmar]\r\nRegNode=Tolmar7\r\n");
    Pipes pipes;
    const int go[] = {pipes.Write(Pipes::GoA), pipes.Write(Pipes::GoB)};
    const int report[] = {pipes.Read(Pipes::ReportA), pipes.Read(Pipes::ReportB)};
    std::vector<std::unique_ptr<ChildProcess>> writers;
    writers.push_back(std::make_unique<ChildProcess>(ChildOptions{.watchdogSeconds = 120}, [&] {
        Write("A", pipes, pipes.Read(Pipes::GoA), pipes.Write(Pipes::ReportA));
    }));
    writers.push_back(std::make_unique<ChildProcess>(ChildOptions{.watchdogSeconds = 120}, [&] {
        Write("B", pipes, pipes.Read(Pipes::GoB), pipes.Write(Pipes::ReportB));
    }));
    pipes.KeepOnly({go[0], go[1], report[0], report[1]});

    int overlapping = 0;
    for (int i = 0; i < kRounds; ++i) {
        {
            // Both writers begin the round while we hold the lock; its release
            // lets them write at once.
            const FolderLock gate(folders.profileFolder(), std::chrono::steady_clock::now() + kPatience);
            ASSERT_TRUE(gate.owns());
            for (int w = 0; w < 2; ++w)
                ASSERT_TRUE(Send(go[w], "g", 1));
            for (int w = 0; w < 2; ++w) {
                char began = 0;
                ASSERT_TRUE(Receive(report[w], &began, 1)) << kWriters[w] << " did not begin round " << i;
            }
        }
        Span span[2];
        for (int w = 0; w < 2; ++w)
            ASSERT_TRUE(Receive(report[w], &span[w], sizeof(Span))) << kWriters[w] << " did not end round " << i;
        overlapping += span[0].begin < span[1].end && span[1].begin < span[0].end ? 1 : 0;
    }
    EXPECT_EQ(overlapping, kRounds) << "rounds in which the two writers were writing at the same time";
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
