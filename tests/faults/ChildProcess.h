#pragma once

// A part of a fault test that runs in a process of its own: as an
// unprivileged user, under a file-size limit, to be killed at a random
// moment, or next to another writer. The child reports through the test's
// own assertions (their messages appear in the output; any failure makes the
// child exit non-zero) and a watchdog kills it when it hangs, so that a fault
// that blocks fails the test instead of stopping the suite.

#include <functional>
#include <string>
#include <sys/types.h>

// The user and group that unprivileged cases run as (nobody / nogroup).
inline constexpr uid_t kUnprivilegedUid = 65534;
inline constexpr gid_t kUnprivilegedGid = 65534;

struct ChildOptions {
    // Drops to nobody/nogroup first when the tests run as root; as any other
    // user the permissions already stop us, and the child keeps our identity.
    bool unprivileged = false;
    // RLIMIT_FSIZE in bytes, SIGXFSZ ignored so that a write past it fails
    // with EFBIG; negative for none.
    long long fileSizeLimit = -1;
    // After this long a child that has not ended is killed and reported as hung.
    int watchdogSeconds = 60;
    // With `unprivileged`, the user and group to become instead of nobody.
    uid_t uid = kUnprivilegedUid;
    gid_t gid = kUnprivilegedGid;
    // A folder the child must be able to reach once it has become that user;
    // when it cannot (a TMPDIR below a private folder), it says so plainly
    // and ends before the body runs.
    std::string mustReach;
};

// How a child ended.
struct ChildOutcome {
    bool hung = false;
    int status = 0;   // as waitpid gives it
    long maxRssKb = 0;   // the child's peak resident memory, when it ended by itself

    bool Passed() const;
    bool KilledBy(int signal) const;
    std::string Describe() const;
};

class ChildProcess {
public:
    // Forks and runs `body` in the child, which then exits: 0 when the body
    // ran without a failed assertion or an escaping exception.
    ChildProcess(const ChildOptions &options, const std::function<void()> &body);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }

    // Parent side: blocks until the child has called SignalReady(), true, or
    // has ended without doing so, false.
    bool WaitUntilReady();
    // Child side: tells the parent that the body is under way.
    static void SignalReady();

    void Kill(int signal);
    // Waits for the child to end, at most the watchdog's time.
    ChildOutcome Wait();

private:
    ChildOptions options_;
    pid_t pid_ = -1;
    int readyFd_ = -1;
    bool reaped_ = false;
    ChildOutcome outcome_;
};

// Runs `body` in a child and waits for it.
ChildOutcome RunInChild(const ChildOptions &options, const std::function<void()> &body);

// Whether the tests run as root, whom permission bits do not stop.
bool RunningAsRoot();

// Hands a file or folder to the unprivileged user (when root; as another user
// it is ours already).
void GiveToUnprivileged(const std::string &path);
