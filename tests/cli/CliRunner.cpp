#include "CliRunner.h"

#include "faults/ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

// A run that takes longer than this has hung.
constexpr auto kWatchdog = std::chrono::seconds(60);

std::vector<std::string> Environment(const std::string &home)
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/.config",
                                    "XDG_DATA_HOME=" + home + "/.local/share"};
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char *value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void Child(const CliCall &call, int input, int out, int err)
{
    ::dup2(input, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::umask(022);
    if (!call.workingFolder.empty() && ::chdir(call.workingFolder.c_str()) != 0)
        ::_exit(121);
    if (call.unprivileged && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedGid) != 0 || ::setuid(kUnprivilegedUid) != 0)
            ::_exit(120);
    }
    std::vector<std::string> args{CliProgram()};
    args.insert(args.end(), call.args.begin(), call.args.end());
    std::vector<std::string> env = Environment(call.home);
    ::execve(CliProgram(), Pointers(args).data(), Pointers(env).data());
    ::_exit(127);
}

// Reads both pipes to their ends, at most until `deadline`.
bool Drain(int out, int err, CliResult &result, std::chrono::steady_clock::time_point deadline)
{
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string *targets[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

} // namespace

const char *CliProgram()
{
    return TOLMAR_CLI_PROGRAM;
}

CliResult RunCli(const CliCall &call)
{
    CliResult result;
    // Standard input from a file, so that no write can block on a full pipe.
    std::FILE *input = std::tmpfile();
    if (!input)
        return result;
    std::fwrite(call.input.data(), 1, call.input.size(), input);
    std::fflush(input);
    std::rewind(input);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        std::fclose(input);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        Child(call, ::fileno(input), out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    std::fclose(input);
    const bool ended = pid > 0 && Drain(out[0], err[0], result, std::chrono::steady_clock::now() + kWatchdog);
    ::close(out[0]);
    ::close(err[0]);
    if (pid <= 0)
        return result;
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (ended && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}
