#include "faults/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The write end of the readiness pipe, in the child only.
int g_readyFd = -1;

[[noreturn]] void ExitChild(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructors, no atexit handlers: the parent's objects (its temporary
    // folders above all) belong to the parent.
    ::_exit(code);
}

void DropPrivileges(uid_t uid, gid_t gid)
{
    if (::geteuid() != 0)
        return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
        std::fprintf(stderr, "cannot become uid %d: %s\n", static_cast<int>(uid), std::strerror(errno));
        ExitChild(3);
    }
    if (::geteuid() != uid) {
        std::fprintf(stderr, "still uid %d after setuid\n", static_cast<int>(::geteuid()));
        ExitChild(3);
    }
}

// Ends the child with a plain reason when its user cannot get to `folder`.
void CheckReachable(const std::string &folder)
{
    if (folder.empty() || ::access(folder.c_str(), X_OK) == 0)
        return;
    std::string blocked = folder;
    for (std::string up = folder; !up.empty() && up != "/";) {
        up = up.substr(0, up.rfind('/'));
        if (up.empty())
            up = "/";
        if (::access(up.c_str(), X_OK) != 0)
            blocked = up;
    }
    std::fprintf(stderr,
                 "uid %d cannot reach the test's folder %s: %s lets no other user in. Run the tests with a TMPDIR "
                 "that every user can reach, such as TMPDIR=/tmp.\n",
                 static_cast<int>(::geteuid()), folder.c_str(), blocked.c_str());
    ExitChild(3);
}

void LimitFileSize(long long bytes)
{
    if (bytes < 0)
        return;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::fprintf(stderr, "cannot limit the file size: %s\n", std::strerror(errno));
        ExitChild(3);
    }
}

// The failed assertions of the running test so far.
int FailedParts()
{
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

} // namespace

bool ChildOutcome::Passed() const
{
    return !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ChildOutcome::KilledBy(int signal) const
{
    return !hung && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::string ChildOutcome::Describe() const
{
    if (hung)
        return "hung: killed by the watchdog";
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return "exited with " + std::to_string(code)
            + (code == 1 ? " (a failed assertion or a sanitizer report in the child; see above)"
               : code == 3 ? " (the child could not be set up; see above)" : "");
    }
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " ("
            + ::strsignal(WTERMSIG(status)) + ")";
    return "wait status " + std::to_string(status);
}

ChildProcess::ChildProcess(const ChildOptions &options, const std::function<void()> &body) : options_(options)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Whatever is buffered would otherwise be printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(ready[0]);
        g_readyFd = ready[1];
        if (options.unprivileged) {
            DropPrivileges(options.uid, options.gid);
            CheckReachable(options.mustReach);
        }
        LimitFileSize(options.fileSizeLimit);
        const int failuresBefore = FailedParts();
        try {
            body();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "exception escaped the child: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "unknown exception escaped the child";
        }
        // Failures of the test before the fork are the parent's to report.
        ExitChild(FailedParts() > failuresBefore ? 1 : 0);
    }
    ::close(ready[1]);
    readyFd_ = ready[0];
}

ChildProcess::~ChildProcess()
{
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (readyFd_ >= 0)
        ::close(readyFd_);
}

bool ChildProcess::WaitUntilReady()
{
    char byte = 0;
    ssize_t n = 0;
    do {
        n = ::read(readyFd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

void ChildProcess::SignalReady()
{
    if (g_readyFd < 0)
        return;
    const char byte = 1;
    while (::write(g_readyFd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(g_readyFd);
    g_readyFd = -1;
}

void ChildProcess::Kill(int signal)
{
    if (!reaped_)
        ::kill(pid_, signal);
}

ChildOutcome ChildProcess::Wait()
{
    if (reaped_)
        return outcome_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.watchdogSeconds);
    for (;;) {
        int status = 0;
        rusage usage {};
        const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) {
            outcome_.status = status;
            outcome_.maxRssKb = usage.ru_maxrss;
            break;
        }
        if (done < 0 && errno != EINTR) {
            outcome_.status = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            outcome_.hung = true;
            outcome_.status = status;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reaped_ = true;
    return outcome_;
}

ChildOutcome RunInChild(const ChildOptions &options, const std::function<void()> &body)
{
    ChildProcess child(options, body);
    return child.Wait();
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

void GiveToUnprivileged(const std::string &path)
{
    if (RunningAsRoot() && ::lchown(path.c_str(), kUnprivilegedUid, kUnprivilegedGid) != 0)
        throw std::runtime_error("cannot hand " + path + " to nobody");
}
