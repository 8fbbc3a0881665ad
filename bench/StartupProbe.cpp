// Start-up to the first paint, timed from outside: starts the program and
// the minimal window in turn on the X server of $DISPLAY (Xvfb) and notes,
// for each run, the time from just before the process is made to the moment
// the X server reports the window painted whole, and the process's peak
// resident memory (getrusage of the child). The programs are not changed
// for it in any way.
//
//   bench_startup --program PATH --minimal PATH --appdata DIR --work DIR
//                 [--runs N] [--out FILE] [--compare OTHER-BUILD]
//
// DIR given as --appdata must be the COMMON_APPDATA_DIR the program was built
// with: the probe fills it with trees of 0, 1,000 and 10,000 profiles
// (ProfileTrees) and empties it at the end. The user's folders (HOME, XDG_*)
// lie below --work. --compare adds another build of the program (one built
// from older sources, say), timed in the same rounds with 1,000 and 10,000.

#include "bench/FirstPaintWatcher.h"
#include "bench/ProfileTrees.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = FirstPaintWatcher::Clock;

struct Options {
    std::string program, minimal, appdata, work, out;
    std::string compare;   // another build of the program, timed beside it
    int runs = 10;
};

struct Variant {
    std::string name;
    std::string executable;
    std::string argument;   // one argument, or none when empty
    int profiles;           // the size of the profile tree shown; -1: none needed
};

struct Run {
    std::string variant;
    int round = 0;
    FirstPaintWatcher::Paint paint;
    long maxRssKiB = 0;
    int status = 0;
};

Options ParseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--program") options.program = value;
        else if (key == "--minimal") options.minimal = value;
        else if (key == "--appdata") options.appdata = value;
        else if (key == "--work") options.work = value;
        else if (key == "--out") options.out = value;
        else if (key == "--compare") options.compare = value;
        else if (key == "--runs") options.runs = std::max(1, std::stoi(value));
        else throw std::invalid_argument("unknown option " + key);
    }
    if (options.program.empty() || options.minimal.empty() || options.appdata.empty() || options.work.empty())
        throw std::invalid_argument("--program, --minimal, --appdata and --work are needed");
    return options;
}

// The environment of every run: the caller's, with the user's folders moved
// below the work folder, no session bus to wait for, and Qt on X11.
std::vector<std::string> ChildEnvironment(const Options &options)
{
    const std::string home = options.work + "/home";
    const std::vector<std::pair<std::string, std::string>> set = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", home + "/runtime"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-session-bus"},
        {"QT_QPA_PLATFORM", "xcb"},
    };
    for (const auto &[name, value] : set)
        if (name != "HOME" && name != "DBUS_SESSION_BUS_ADDRESS" && name != "QT_QPA_PLATFORM")
            FileSystem::ForceDirectories(value);
    ::chmod((home + "/runtime").c_str(), 0700);

    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(set.begin(), set.end(), [&](const auto &s) { return s.first == name; });
        if (!replaced && name != "SESSION_MANAGER" && name != "QT_QPA_PLATFORMTHEME")
            environment.push_back(text);
    }
    for (const auto &[name, value] : set)
        environment.push_back(name + "=" + value);
    return environment;
}

// Waits for the child to end, at most `patience`; false when it has not.
bool Reap(pid_t pid, std::chrono::milliseconds patience, int &status, rusage &usage)
{
    const auto until = Clock::now() + patience;
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Run RunOnce(FirstPaintWatcher &watcher, const Variant &variant, const std::vector<char *> &environment,
            const std::string &log)
{
    Run run;
    run.variant = variant.name;
    watcher.Reset();
    std::vector<char *> args = {const_cast<char *>(variant.executable.c_str())};
    if (!variant.argument.empty())
        args.push_back(const_cast<char *>(variant.argument.c_str()));
    args.push_back(nullptr);

    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        ::execve(args[0], args.data(), environment.data());
        ::_exit(127);
    }

    run.paint = watcher.Wait(start, start + std::chrono::seconds(30));
    if (run.paint.painted)
        watcher.RequestClose(run.paint.window);
    rusage usage{};
    if (!Reap(pid, std::chrono::seconds(run.paint.painted ? 10 : 0), run.status, usage)) {
        ::kill(pid, SIGKILL);
        Reap(pid, std::chrono::seconds(10), run.status, usage);
    }
    run.maxRssKiB = usage.ru_maxrss;   // kilobytes on Linux
    return run;
}

void WriteJson(const std::string &path, const std::vector<Run> &runs)
{
    std::FILE *file = path.empty() ? stdout : std::fopen(path.c_str(), "w");
    if (!file)
        throw std::system_error(errno, std::generic_category(), path);
    std::fprintf(file, "{\n  \"runs\": [\n");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        std::fprintf(file,
                     "    {\"variant\": \"%s\", \"round\": %d, \"painted\": %s, \"mapped_ms\": %.3f, "
                     "\"first_damage_ms\": %.3f, \"first_paint_ms\": %.3f, \"width\": %d, \"height\": %d, "
                     "\"max_rss_kib\": %ld, \"exit_status\": %d}%s\n",
                     r.variant.c_str(), r.round, r.paint.painted ? "true" : "false", r.paint.mappedMs,
                     r.paint.firstDamageMs, r.paint.paintedMs, r.paint.width, r.paint.height, r.maxRssKiB,
                     r.status, i + 1 < runs.size() ? "," : "");
    }
    std::fprintf(file, "  ]\n}\n");
    if (file != stdout)
        std::fclose(file);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const Options options = ParseOptions(argc, argv);
        std::vector<Variant> variants = {
            {"minimal", options.minimal, "", -1},
            {"minimal-text", options.minimal, "--text", -1},
            {"program-0", options.program, "", 0},
            {"program-1000", options.program, "", 1000},
            {"program-10000", options.program, "", 10000},
        };
        if (!options.compare.empty()) {
            variants.push_back({"compare-1000", options.compare, "", 1000});
            variants.push_back({"compare-10000", options.compare, "", 10000});
        }
        ProfileTrees trees(options.appdata, {0, 1000, 10000});
        const std::vector<std::string> environment = ChildEnvironment(options);
        std::vector<char *> envp;
        for (const std::string &entry : environment)
            envp.push_back(const_cast<char *>(entry.c_str()));
        envp.push_back(nullptr);
        const std::string log = options.work + "/programs.log";

        FirstPaintWatcher watcher;
        std::vector<Run> runs;
        // Round 0 warms the caches and is not kept. The variants take turns,
        // so that a change in the machine's load falls on all of them alike,
        // and each round starts with the next one, so that none always runs
        // right after the same other.
        for (int round = 0; round <= options.runs; ++round) {
            for (std::size_t turn = 0; turn < variants.size(); ++turn) {
                const Variant &variant = variants[(turn + static_cast<std::size_t>(round)) % variants.size()];
                if (variant.profiles >= 0)
                    trees.Use(variant.profiles);
                Run run = RunOnce(watcher, variant, envp, log);
                run.round = round;
                std::fprintf(stderr, "%-14s round %2d: %s %8.1f ms  %7ld KiB\n", variant.name.c_str(), round,
                             run.paint.painted ? "painted" : "NOT PAINTED", run.paint.paintedMs, run.maxRssKiB);
                if (!run.paint.painted)
                    throw std::runtime_error(variant.name + " showed no painted window; see " + log);
                if (round > 0)
                    runs.push_back(run);
            }
        }
        WriteJson(options.out, runs);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
}
