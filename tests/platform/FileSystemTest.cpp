#include <gtest/gtest.h>

#include "SystemCallLog.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// How long a test waits for a child that should answer at once before it
// calls the child stuck; a guard against hanging, not a measure of speed.
constexpr int kAnswerTimeoutMs = 10000;
// How long a child waits for a lock that the test holds before it gives up.
constexpr int kHeldLockWaitMs = 100;
// A child ends itself after this, should its parent fail to.
constexpr unsigned kChildLifetimeSeconds = 30;

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A forked child that talks to its parent through two pipes. A child still
// running when the object goes (a failed test) is killed and reaped, so that
// a blocked child never outlives its test.
class ChildProcess {
public:
    // `body(fromParent, toParent)` runs in the child, which then exits.
    explicit ChildProcess(const std::function<void(int, int)> &body)
    {
        int down[2];
        int up[2];
        if (::pipe2(down, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        const Fd childReads(down[0]);
        toChild_.reset(down[1]);
        if (::pipe2(up, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        fromChild_.reset(up[0]);
        const Fd childWrites(up[1]);
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::system_error(errno, std::generic_category(), "fork");
        if (pid_ == 0) {
            ::alarm(kChildLifetimeSeconds);
            toChild_.reset();
            fromChild_.reset();
            int status = 0;
            try {
                body(childReads.get(), childWrites.get());
            } catch (...) {
                status = 2;
            }
            ::_exit(status);   // no test-framework or sanitizer teardown in the child
        }
    }

    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    void send(char c) const { ASSERT_EQ(::write(toChild_.get(), &c, 1), 1); }

    // The child's next byte, or nothing when none came within `timeoutMs`
    // or the child closed its end.
    std::optional<char> receive(int timeoutMs) const
    {
        pollfd p{fromChild_.get(), POLLIN, 0};
        int ready;
        while ((ready = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
        }
        if (ready <= 0)
            return std::nullopt;
        char c;
        if (::read(fromChild_.get(), &c, 1) != 1)
            return std::nullopt;
        return c;
    }

    // The child's exit status once it has closed its end, or -1 when it does
    // not within `timeoutMs`.
    int finish(int timeoutMs)
    {
        while (receive(timeoutMs)) {
        }
        pollfd p{fromChild_.get(), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLHUP))
            return -1;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    Fd toChild_;
    Fd fromChild_;
};

void WriteByte(int fd, char c)
{
    if (::write(fd, &c, 1) != 1)
        throw std::system_error(errno, std::generic_category(), "write");
}

// Runs `f` in a child process and returns the byte it answers, or nothing
// when it did not answer in time: a call that blocks fails its test instead of
// hanging it.
std::optional<char> AnswerFromChild(const std::function<char()> &f)
{
    ChildProcess child([&](int, int toParent) { WriteByte(toParent, f()); });
    const std::optional<char> answer = child.receive(kAnswerTimeoutMs);
    if (answer) {
        EXPECT_EQ(child.finish(kAnswerTimeoutMs), 0);
    }
    return answer;
}

// Sets the umask for the life of the object.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved_); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t saved_;
};

enum class Kind { File, Folder, LinkToFile, LinkToFolder, DanglingLink, Fifo, Socket };

// Every test works in a temporary folder of its own; link targets live in a
// second one so that they never show up in the folder under test.
class FileSystemTest : public ::testing::Test {
protected:
    std::string make(const std::string &name, Kind kind, std::string_view bytes = "data")
    {
        const std::string path = dir_ / name;
        const std::string target = elsewhere_ / name;
        switch (kind) {
        case Kind::File:
            WriteFileBytes(path, bytes);
            break;
        case Kind::Folder:
            EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
            break;
        case Kind::LinkToFile:
            WriteFileBytes(target, bytes);
            EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
            break;
        case Kind::LinkToFolder:
            EXPECT_EQ(::mkdir(target.c_str(), 0755), 0) << target;
            EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
            break;
        case Kind::DanglingLink:
            EXPECT_EQ(::symlink((target + ".gone").c_str(), path.c_str()), 0) << path;
            break;
        case Kind::Fifo:
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case Kind::Socket: {
            const Fd sock(::socket(AF_UNIX, SOCK_STREAM, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            EXPECT_LT(path.size(), sizeof address.sun_path);
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            EXPECT_EQ(::bind(sock.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address), 0)
                << path;
            break;
        }
        }
        return path;
    }

    TempDir dir_;
    TempDir elsewhere_;
};

bool IsFolder(const std::string &path)
{
    return FileSystem::GetPathInfo(path).IsDirectory();
}

// --- Existence ---------------------------------------------------------------

TEST_F(FileSystemTest, PathInfoTellsWhatThePathLeadsTo)
{
    using FileSystem::PathType;
    const struct {
        const char *name;
        Kind kind;
        PathType type;
        bool link;
    } cases[] = {
        {"plain.ini", Kind::File, PathType::File, false},
        {"folder.ini", Kind::Folder, PathType::Directory, false},
        {"to-file.ini", Kind::LinkToFile, PathType::File, true},
        {"to-folder.ini", Kind::LinkToFolder, PathType::Directory, true},
        {"dangling.ini", Kind::DanglingLink, PathType::None, true},
        {"pipe.ini", Kind::Fifo, PathType::Other, false},
    };
    for (const auto &c : cases) {
        const std::string path = make(c.name, c.kind);
        const FileSystem::PathInfo info = FileSystem::GetPathInfo(path);
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.isLink, c.link) << c.name;
        // Something stands under every one of these names, a dangling link too.
        EXPECT_TRUE(info.EntryExists()) << c.name;
        // A file exists for the store when it is anything but a folder.
        EXPECT_EQ(FileSystem::FileExists(path), c.type == PathType::File || c.type == PathType::Other) << c.name;
    }
    for (const std::string &path : {std::string(), dir_ / "missing.ini", dir_ / "plain.ini/below"}) {
        EXPECT_FALSE(FileSystem::GetPathInfo(path).EntryExists()) << path;
        EXPECT_FALSE(FileSystem::FileExists(path)) << path;
    }
}

// The copy and the replacement pass these bits on, special bits included.
TEST_F(FileSystemTest, PathInfoGivesThePermissionBitsAndOwnerOfTheTarget)
{
    const struct {
        const char *name;
        Kind kind;
        int mode;
    } cases[] = {
        {"plain.ini", Kind::File, 0640},
        {"to-file.ini", Kind::LinkToFile, 0604},
        {"folder", Kind::Folder, 02775},
        {"to-folder", Kind::LinkToFolder, 0750},
    };
    for (const auto &c : cases) {
        const std::string path = make(c.name, c.kind);
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0) << c.name;
        const FileSystem::PathInfo info = FileSystem::GetPathInfo(path);
        EXPECT_EQ(info.mode, c.mode) << c.name;
        EXPECT_EQ(info.owner, ::geteuid()) << c.name;
    }
    make("dangling.ini", Kind::DanglingLink);
    EXPECT_EQ(FileSystem::GetPathInfo(dir_ / "dangling.ini").mode, -1);
    EXPECT_EQ(FileSystem::GetPathInfo(dir_ / "missing.ini").mode, -1);
}

// --- ForceDirectories --------------------------------------------------------

TEST_F(FileSystemTest, ForceDirectoriesCreatesEveryMissingFolder)
{
    const std::string deep = dir_ / "Tolmar7/Tolmar7Connections/Профили";
    EXPECT_TRUE(FileSystem::ForceDirectories(deep));
    EXPECT_TRUE(IsFolder(deep));
    // Once more: it exists already, which is success too.
    EXPECT_TRUE(FileSystem::ForceDirectories(deep));
    EXPECT_TRUE(FileSystem::ForceDirectories(dir_ / "trailing/separator/"));
    EXPECT_TRUE(IsFolder(dir_ / "trailing/separator"));

    make("linked", Kind::LinkToFolder);
    EXPECT_TRUE(FileSystem::ForceDirectories(dir_ / "linked/below"));
    EXPECT_TRUE(IsFolder(elsewhere_ / "linked/below"));
}

TEST_F(FileSystemTest, ForceDirectoriesFailsWhereAFileStandsInTheWay)
{
    make("file", Kind::File);
    make("dangling", Kind::DanglingLink);
    for (const char *name : {"file", "file/below", "file/below/deeper", "dangling", "dangling/below"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileSystem::ForceDirectories(dir_ / name));
        EXPECT_FALSE(IsFolder(dir_ / name));
    }
    EXPECT_FALSE(FileSystem::ForceDirectories(""));
    EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"dangling", "file"}));
    EXPECT_EQ(ReadFileBytes(dir_ / "file"), "data");
}

// --- DeleteFile --------------------------------------------------------------

TEST_F(FileSystemTest, DeleteFileRemovesFilesAndLinksButNotTheirTargets)
{
    const struct {
        const char *name;
        Kind kind;
    } cases[] = {
        {"plain.ini", Kind::File},
        {"to-file.ini", Kind::LinkToFile},
        {"dangling.ini", Kind::DanglingLink},
        {"pipe.ini", Kind::Fifo},
    };
    for (const auto &c : cases) {
        const std::string path = make(c.name, c.kind);
        int error = -1;
        EXPECT_TRUE(FileSystem::DeleteFile(path, &error)) << c.name << ": " << error;
        EXPECT_EQ(error, 0);
    }
    EXPECT_TRUE(FolderEntries(dir_.path()).empty());
    EXPECT_EQ(ReadFileBytes(elsewhere_ / "to-file.ini"), "data");
}

TEST_F(FileSystemTest, DeleteFileRefusesMissingFilesAndFoldersWithAReason)
{
    make("folder.ini", Kind::Folder);
    make("folder.ini/inside.ini", Kind::File);
    make("empty-folder", Kind::Folder);
    const struct {
        const char *name;
        int error;
    } cases[] = {{"missing.ini", ENOENT}, {"folder.ini", EISDIR}, {"empty-folder", EISDIR}, {"missing/below.ini", ENOENT}};
    for (const auto &[name, expected] : cases) {
        SCOPED_TRACE(name);
        int error = 0;
        EXPECT_FALSE(FileSystem::DeleteFile(dir_ / name, &error));
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(FileSystem::DeleteFile(dir_ / name));   // no reason wanted
    }
    EXPECT_TRUE(IsFolder(dir_ / "folder.ini"));
    EXPECT_TRUE(IsFolder(dir_ / "empty-folder"));
    EXPECT_EQ(ReadFileBytes(dir_ / "folder.ini/inside.ini"), "data");
}

// --- CreateEmptyFile ---------------------------------------------------------

TEST_F(FileSystemTest, CreateEmptyFileCreatesOrTruncates)
{
    const std::string fresh = dir_ / "fresh.ini";
    FileSystem::CreateEmptyFile(fresh);
    EXPECT_TRUE(FileSystem::FileExists(fresh));
    EXPECT_EQ(ReadFileBytes(fresh), "");

    const std::string full = make("full.ini", Kind::File, "[Section]\nKey=Value\n");
    ASSERT_EQ(::chmod(full.c_str(), 0640), 0);
    FileSystem::CreateEmptyFile(full);
    EXPECT_EQ(ReadFileBytes(full), "");
    EXPECT_EQ(ModeOf(full), 0640);
}

// A FIFO under a profile's name in the shared folder must not hang the
// program until someone opens it for reading.
TEST_F(FileSystemTest, CreateEmptyFileThrowsWhenItCannot)
{
    make("folder.ini", Kind::Folder);
    make("pipe.ini", Kind::Fifo);
    make("socket.ini", Kind::Socket);
    for (const char *name : {"missing/new.ini", "folder.ini", "pipe.ini", "socket.ini"}) {
        SCOPED_TRACE(name);
        const auto answer = AnswerFromChild([&] {
            try {
                FileSystem::CreateEmptyFile(dir_ / name);
                return 'C';
            } catch (const std::system_error &) {
                return 'E';
            }
        });
        EXPECT_EQ(answer, std::optional<char>('E')) << "'C': no exception, none: blocked";
    }
    EXPECT_FALSE(IsFolder(dir_ / "missing"));
    EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"folder.ini", "pipe.ini", "socket.ini"}));
}

// --- CopyFileReplacing -------------------------------------------------------

// Bytes that a text-mode copy or a fixed-size buffer would spoil: NULs, CR LF,
// bytes above 0x7F, and more than one read's worth.
std::string AwkwardBytes()
{
    std::string bytes = "[Main]\r\nName=Профиль\0tail\xFF\xFE\r\n"s;
    while (bytes.size() < 200000)
        bytes += static_cast<char>(bytes.size() * 7 % 256);
    return bytes;
}

TEST_F(FileSystemTest, CopyReplacesTheTargetWithBytesAndMode)
{
    const std::string bytes = AwkwardBytes();
    const std::string source = make("source.ini", Kind::File, bytes);
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    const std::string target = make("target.ini", Kind::File, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    // A second name for the old target: an in-place rewrite would change it too.
    ASSERT_EQ(::link(target.c_str(), (dir_ / "old-target").c_str()), 0);

    ASSERT_TRUE(FileSystem::CopyFileReplacing(source, target));
    EXPECT_EQ(ReadFileBytes(target), bytes);
    EXPECT_EQ(ModeOf(target), 0640);
    EXPECT_EQ(ReadFileBytes(dir_ / "old-target"), "old");
    EXPECT_EQ(ReadFileBytes(source), bytes);
    EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"old-target", "source.ini", "target.ini"}));

    // A new target, in another folder, gets the source's mode as well.
    const std::string other = elsewhere_ / "copy.ini";
    ASSERT_TRUE(FileSystem::CopyFileReplacing(source, other));
    EXPECT_EQ(ReadFileBytes(other), bytes);
    EXPECT_EQ(ModeOf(other), 0640);
    EXPECT_EQ(FolderEntries(elsewhere_.path()), std::vector<std::string>{"copy.ini"});
}

TEST_F(FileSystemTest, FailedCopyLeavesTheTargetAsItWas)
{
    make("folder.ini", Kind::Folder);
    make("pipe.ini", Kind::Fifo);
    make("source.ini", Kind::File, "new");
    make("dangling.ini", Kind::DanglingLink);
    const struct {
        const char *what;
        const char *source;
        const char *target;
    } cases[] = {
        {"missing source", "missing.ini", "target.ini"},
        {"source is a FIFO", "pipe.ini", "target.ini"},
        {"source is a folder", "folder.ini", "target.ini"},
        {"source is a dangling link", "dangling.ini", "target.ini"},
        {"missing target folder", "source.ini", "missing/target.ini"},
        {"target is a folder", "source.ini", "folder.ini"},
    };
    const std::string target = make("target.ini", Kind::File, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const auto before = FolderEntries(dir_.path());

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A FIFO without a writer would block a plain read: keep it in a child.
        const auto answer = AnswerFromChild([&] {
            return FileSystem::CopyFileReplacing(dir_ / c.source, dir_ / c.target) ? '1' : '0';
        });
        EXPECT_EQ(answer, std::optional<char>('0')) << "'1': copied, none: blocked";
        EXPECT_EQ(ReadFileBytes(target), "old");
        EXPECT_EQ(ModeOf(target), 0600);
        EXPECT_EQ(FolderEntries(dir_.path()), before);
        EXPECT_TRUE(FolderEntries(dir_ / "folder.ini").empty());
    }
}

// --- ReplaceFileAtomically ---------------------------------------------------

// The names created in (or moved out of) `folder` while `action` ran, as the
// kernel reports them; this is how a test sees the temporary file's name.
std::vector<std::string> NamesCreatedDuring(const std::string &folder, const std::function<void()> &action)
{
    const Fd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch.get() < 0 || ::inotify_add_watch(watch.get(), folder.c_str(), IN_CREATE | IN_MOVED_FROM) < 0)
        throw std::system_error(errno, std::generic_category(), "inotify");
    action();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(watch.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (event->len > 0)
                names.emplace_back(event->name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

bool EndsInIni(const std::string &name)
{
    std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    for (char &c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".ini";
}

// Names up to the longest that a file may have (255 bytes): the temporary
// name must fit as well.
TEST_F(FileSystemTest, ReplaceWritesThroughATemporaryFileNotNamedIni)
{
    std::string cyrillic;
    while (cyrillic.size() < 250)
        cyrillic += "Ж";
    const struct {
        std::string name;
        bool existing;
    } cases[] = {
        {"new.ini", false},
        {"Existing.INI", true},
        {std::string(251, 'a') + ".ini", false},
        {std::string(251, 'b') + ".INI", true},
        {cyrillic + ".ini", true},
    };
    for (const auto &c : cases) {
        const std::string &name = c.name;
        SCOPED_TRACE(name);
        const TempDir folder;
        const std::string path = folder / name;
        if (c.existing)
            WriteFileBytes(path, "old");
        const std::string bytes = AwkwardBytes();
        const auto created = NamesCreatedDuring(folder.path(), [&] {
            FileSystem::ReplaceFileAtomically(path, bytes);
        });
        EXPECT_EQ(ReadFileBytes(path), bytes);
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{name});
        // The temporary file was made beside the target.
        const auto temporary = std::count_if(created.begin(), created.end(),
                                             [&](const std::string &n) { return n != name; });
        EXPECT_GE(temporary, 1);
        for (const auto &n : created) {
            if (n != name) {
                EXPECT_FALSE(EndsInIni(n)) << n;
            }
        }
    }
}

// A power cut must find the old profile or the new one, never an empty
// file: the new bytes reach the disk under the temporary name, then the
// rename, and the folder is flushed so that the rename itself outlives it.
TEST_F(FileSystemTest, ReplaceFlushesTheFileThenRenamesItThenFlushesTheFolder)
{
    const std::string path = make("profile.ini", Kind::File, "old");
    std::vector<SystemCall> calls;
    {
        const SystemCallLog log;
        FileSystem::ReplaceFileAtomically(path, "new");
        calls = log.calls();
    }
    const auto rename = std::find_if(calls.begin(), calls.end(), [](const SystemCall &c) { return c.name == "rename"; });
    ASSERT_NE(rename, calls.end()) << ::testing::PrintToString(calls);
    const std::string temporary = rename->path;
    EXPECT_EQ(FileSystem::ExtractFileDir(temporary), dir_.path());
    // The kernel names a descriptor's file by its real path.
    const std::string folder = std::filesystem::canonical(dir_.path());
    EXPECT_EQ(calls, (std::vector<SystemCall>{
                         {"fsync", folder + "/" + FileSystem::ExtractFileName(temporary), ""},
                         {"rename", temporary, path},
                         {"fsync", folder, ""},
                     }));
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST_F(FileSystemTest, ReplaceWritesEmptyContent)
{
    const std::string path = make("profile.ini", Kind::File, "old");
    FileSystem::ReplaceFileAtomically(path, "");
    EXPECT_TRUE(FileSystem::FileExists(path));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(FileSystemTest, ReplaceKeepsTheModeOfTheFileItReplaces)
{
    const UmaskScope umask(022);
    for (const int mode : {0640, 0600, 0604, 0444, 0755}) {
        SCOPED_TRACE(mode);
        const std::string path = make("profile.ini", Kind::File, "old");
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
        FileSystem::ReplaceFileAtomically(path, "new");
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(ModeOf(path), mode);
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST_F(FileSystemTest, ReplaceGivesANewFileTheUmasksMode)
{
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077), mode_t(002), mode_t(0)}) {
        SCOPED_TRACE(mask);
        const std::string path = dir_ / "new.ini";
        {
            const UmaskScope umask(mask);
            FileSystem::ReplaceFileAtomically(path, "new");
        }
        EXPECT_EQ(ModeOf(path), static_cast<int>(0666 & ~mask));
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST_F(FileSystemTest, ReplaceTakesAnExplicitMode)
{
    const std::string path = make("profile.ini", Kind::File, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    FileSystem::ReplaceFileAtomically(path, "new", {.mode = 0600});
    EXPECT_EQ(ModeOf(path), 0600);
    FileSystem::ReplaceFileAtomically(dir_ / "other.ini", "new", {.mode = 0640});
    EXPECT_EQ(ModeOf(dir_ / "other.ini"), 0640);
}

TEST_F(FileSystemTest, FailedReplaceThrowsAndLeavesNoTemporaryFile)
{
    make("empty.ini", Kind::Folder);
    make("full.ini", Kind::Folder);
    make("full.ini/inside.ini", Kind::File);
    const auto before = FolderEntries(dir_.path());
    for (const char *name : {"empty.ini", "full.ini", "missing/new.ini"}) {
        SCOPED_TRACE(name);
        const auto created = NamesCreatedDuring(dir_.path(), [&] {
            EXPECT_THROW(FileSystem::ReplaceFileAtomically(dir_ / name, "new"), std::system_error);
        });
        EXPECT_EQ(FolderEntries(dir_.path()), before);
        for (const auto &n : created)
            EXPECT_FALSE(EndsInIni(n)) << n;
    }
    EXPECT_TRUE(FolderEntries(dir_ / "empty.ini").empty());
    EXPECT_EQ(FolderEntries(dir_ / "full.ini"), std::vector<std::string>{"inside.ini"});
    EXPECT_EQ(ReadFileBytes(dir_ / "full.ini/inside.ini"), "data");
}

// --- ReadRegularFile ---------------------------------------------------------

TEST_F(FileSystemTest, ReadReturnsTheWholeFile)
{
    const std::string bytes = AwkwardBytes();
    const struct {
        const char *name;
        Kind kind;
        std::string bytes;
    } cases[] = {
        {"big.ini", Kind::File, bytes},
        {"empty.ini", Kind::File, ""},
        {"linked.ini", Kind::LinkToFile, "linked"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make(c.name, c.kind, c.bytes);
        std::string read = "stale";
        ASSERT_EQ(FileSystem::ReadRegularFile(path, read), FileSystem::ReadStatus::Ok);
        EXPECT_EQ(read, c.bytes);
    }
}

TEST_F(FileSystemTest, ReadRefusesAtOnceAnythingButARegularFile)
{
    using FileSystem::ReadStatus;
    const struct {
        const char *name;
        Kind kind;
        ReadStatus status;
    } cases[] = {
        {"pipe.ini", Kind::Fifo, ReadStatus::NotAFile},
        {"socket.ini", Kind::Socket, ReadStatus::NotAFile},
        {"folder.ini", Kind::Folder, ReadStatus::NotAFile},
        {"to-folder.ini", Kind::LinkToFolder, ReadStatus::NotAFile},
        {"dangling.ini", Kind::DanglingLink, ReadStatus::Missing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make(c.name, c.kind);
        const auto answer = AnswerFromChild([&] {
            std::string read = "stale";
            const ReadStatus status = FileSystem::ReadRegularFile(path, read);
            return status == c.status ? (read.empty() ? 'F' : 'S') : 'W';
        });
        EXPECT_EQ(answer, std::optional<char>('F'))
            << "'W': another status, 'S': stale bytes kept, none: blocked";
    }
    std::string read;
    EXPECT_EQ(FileSystem::ReadRegularFile(dir_ / "missing.ini", read), ReadStatus::Missing);
    EXPECT_EQ(FileSystem::ReadRegularFile("", read), ReadStatus::Missing);
}

// --- FindFiles ---------------------------------------------------------------

TEST_F(FileSystemTest, FindFilesListsEveryKindOfEntryEndingInTheExtension)
{
    const struct {
        const char *name;
        Kind kind;
    } entries[] = {
        {"b.ini", Kind::File},
        {"A.INI", Kind::File},
        {"c.Ini", Kind::File},
        {"a2.ini", Kind::File},
        {".ini", Kind::File},
        {".hidden.ini", Kind::File},
        {"sub.ini", Kind::Folder},
        {"dangling.ini", Kind::DanglingLink},
        {"pipe.ini", Kind::Fifo},
        {"Б.ini", Kind::File},
        {"а.ini", Kind::File},
        // Not listed:
        {"x.ini.bak", Kind::File},
        {"ini", Kind::File},
        {"xini", Kind::File},
        {"readme.txt", Kind::File},
        {"sub", Kind::Folder},
    };
    for (const auto &e : entries)
        make(e.name, e.kind);

    const std::vector<std::string> expected = {
        ".hidden.ini", ".ini", "A.INI", "a2.ini", "b.ini", "c.Ini",
        "dangling.ini", "pipe.ini", "sub.ini", "а.ini", "Б.ini",
    };
    EXPECT_EQ(FileSystem::FindFiles(dir_.path(), ".ini"), expected);
    EXPECT_EQ(FileSystem::FindFiles(dir_.path(), ".INI"), expected);
    EXPECT_EQ(FileSystem::CountFiles(dir_.path(), ".ini"), expected.size());
    EXPECT_EQ(FileSystem::FindFiles(dir_.path(), ".txt"), std::vector<std::string>{"readme.txt"});
}

struct OrderCase {
    const char *what;
    std::vector<std::string> names;
    std::vector<std::string> expected;
};

TEST_F(FileSystemTest, FindFilesSortsWithoutRegardToCase)
{
    const OrderCase cases[] = {
        {"Latin", {"b.ini", "A.INI", "c.Ini", "a2.ini"}, {"A.INI", "a2.ini", "b.ini", "c.Ini"}},
        {"Cyrillic by capitals", {"Б.ini", "а.ini"}, {"а.ini", "Б.ini"}},
        {"yo before ye", {"ж.ini", "е.ini", "ё.ini"}, {"ё.ini", "е.ini", "ж.ini"}},
        {"Latin-1 after ASCII", {"é.ini", "F.ini", "e2.ini"}, {"e2.ini", "F.ini", "é.ini"}},
        // Folded, every letter lies below "_"; a plain sort would put "_x" before "b".
        {"underscore after letters", {"_x.ini", "b.ini", "C.ini"}, {"b.ini", "C.ini", "_x.ini"}},
        {"Latin before Cyrillic", {"я.ini", "Z.ini", "ф.ini", "a.ini"}, {"a.ini", "Z.ini", "ф.ini", "я.ini"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        for (const auto &name : c.names)
            WriteFileBytes(folder / name, "");
        EXPECT_EQ(FileSystem::FindFiles(folder.path(), ".ini"), c.expected);
    }
}

TEST_F(FileSystemTest, FindFilesGivesNothingWithoutAFolder)
{
    make("file.ini", Kind::File);
    EXPECT_TRUE(FileSystem::FindFiles(dir_ / "missing", ".ini").empty());
    EXPECT_TRUE(FileSystem::FindFiles(dir_ / "file.ini", ".ini").empty());
    EXPECT_TRUE(FileSystem::FindFiles(elsewhere_.path(), ".ini").empty());
}

// --- FindNameNoCase ----------------------------------------------------------

struct Entry {
    const char *name;
    Kind kind = Kind::File;
};

struct NameCase {
    const char *what;
    std::vector<Entry> entries;
    const char *asked;
    const char *expected;
};

TEST_F(FileSystemTest, FindNameNoCasePrefersTheExactName)
{
    const NameCase cases[] = {
        {"exact", {{"Config.ini"}}, "Config.ini", "Config.ini"},
        {"other case", {{"CONFIG.INI"}}, "Config.ini", "CONFIG.INI"},
        {"exact among spellings", {{"CONFIG.INI"}, {"Config.ini"}, {"config.ini"}}, "Config.ini", "Config.ini"},
        {"exact folder", {{"CONFIG.INI"}, {"Config.ini", Kind::Folder}}, "Config.ini", "Config.ini"},
        {"exact dangling link", {{"CONFIG.INI"}, {"Config.ini", Kind::DanglingLink}}, "Config.ini", "Config.ini"},
        {"other case dangling link", {{"CONFIG.INI", Kind::DanglingLink}}, "Config.ini", "CONFIG.INI"},
        {"Cyrillic", {{"ПРОФИЛЬ.INI"}}, "Профиль.ini", "ПРОФИЛЬ.INI"},
        {"none", {{"Other.ini"}}, "Config.ini", ""},
        {"only a longer name", {{"MyConfig.ini"}, {"Config.ini.bak"}}, "Config.ini", ""},
        {"yo is not ye", {{"Ёлка.ini"}}, "Елка.ini", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir folder;
        const TempDir targets;
        for (const auto &e : c.entries) {
            const std::string path = folder / e.name;
            if (e.kind == Kind::File)
                WriteFileBytes(path, "");
            else if (e.kind == Kind::Folder)
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            else
                ASSERT_EQ(::symlink((targets / "gone").c_str(), path.c_str()), 0);
        }
        EXPECT_EQ(FileSystem::FindNameNoCase(folder.path(), c.asked), c.expected);
    }
    EXPECT_EQ(FileSystem::FindNameNoCase(dir_ / "missing", "Config.ini"), "");
}

TEST_F(FileSystemTest, FindNameNoCaseTakesOneOfSeveralSpellings)
{
    make("CONFIG.INI", Kind::File);
    make("config.Ini", Kind::File);
    const std::string found = FileSystem::FindNameNoCase(dir_.path(), "Config.ini");
    EXPECT_TRUE(found == "CONFIG.INI" || found == "config.Ini") << found;
}

// --- SameFileAs ----------------------------------------------------------------

TEST_F(FileSystemTest, SameFileAsComparesDeviceAndInode)
{
    make("a", Kind::Folder);
    make("a/b.ini", Kind::File);
    make("a/copy.ini", Kind::File);
    ASSERT_EQ(::link((dir_ / "a/b.ini").c_str(), (dir_ / "a/hard.ini").c_str()), 0);
    ASSERT_EQ(::symlink((dir_ / "a/b.ini").c_str(), (dir_ / "a/soft.ini").c_str()), 0);
    const struct {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"a//b.ini", "a/./b.ini", true},
        {"a/b.ini", "a/../a/b.ini", true},
        {"a/b.ini", "a/hard.ini", true},
        {"a/b.ini", "a/soft.ini", true},
        {"a", "a/.", true},
        {"a/b.ini", "a/copy.ini", false},
        {"a/b.ini", "a", false},
        {"a/b.ini", "a/missing.ini", false},
        {"a/missing.ini", "a/missing.ini", false},
        {"a/missing.ini", "a/other-missing.ini", false},
    };
    for (const auto &c : cases) {
        const auto a = FileSystem::GetPathInfo(dir_ / c.a);
        const auto b = FileSystem::GetPathInfo(dir_ / c.b);
        EXPECT_EQ(a.SameFileAs(b), c.same) << c.a << " vs " << c.b;
        EXPECT_EQ(b.SameFileAs(a), c.same) << c.b << " vs " << c.a;
    }
}

// --- Path texts --------------------------------------------------------------

TEST(FileSystemPaths, ExtractFileNameAndDir)
{
    const struct {
        const char *path;
        const char *name;
        const char *dir;
    } cases[] = {
        {"/a/b/c.ini", "c.ini", "/a/b"},
        {"/tool", "tool", "/"},
        {"tool", "tool", ""},
        {"a/", "", "a"},
        {"a/b", "b", "a"},
        {"/", "", "/"},
        {"", "", ""},
        {"/var/lib/Tolmar7/Профиль.ini", "Профиль.ini", "/var/lib/Tolmar7"},
        {"a.b/c", "c", "a.b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileSystem::ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(FileSystem::ExtractFileDir(c.path), c.dir) << c.path;
    }
}

TEST(FileSystemPaths, TrimDropsBlanksAndControlsAtBothEndsOnly)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"  Name  ", "Name"},
        {"\t\r\n\x01\x1f Name\x7f", "Name\x7f"},
        {"a b\tc", "a b\tc"},
        {" \x20\t", ""},
        {"", ""},
        {"\0Name\0"s, "Name"},
        // Bytes above 0x7F are parts of letters, never blanks.
        {"\xD0\x90\xD0\xB0", "\xD0\x90\xD0\xB0"},
        {" \xC2\xA0x\xC2\xA0 ", "\xC2\xA0x\xC2\xA0"},
        {"\xFF", "\xFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSystem::Trim(c.text), c.expected) << "\"" << c.text << "\"";
}

// --- FolderLock --------------------------------------------------------------

TEST_F(FileSystemTest, FolderLockNeedsAFolder)
{
    make("file.ini", Kind::File);
    EXPECT_TRUE(FolderLock(dir_.path()).owns());
    EXPECT_FALSE(FolderLock(dir_ / "missing").owns());
    EXPECT_FALSE(FolderLock(dir_ / "file.ini").owns());
}

// The child is forked before the parent locks, so that it shares no open
// descriptor (and so no lock) with the parent. Each try of the child answers
// 'L' (it holds the lock) or 'N' (it gave up at its deadline); the test waits
// for those answers, never for a time of its own. The first try comes while
// the parent holds the lock and must wait it out in vain; the second one,
// with time to spare, must get the lock once the parent lets go.
TEST_F(FileSystemTest, FolderLockBlocksAnotherProcessUntilReleased)
{
    ChildProcess child([&](int fromParent, int toParent) {
        for (const int waitMs : {kHeldLockWaitMs, kAnswerTimeoutMs}) {
            char go;
            if (::read(fromParent, &go, 1) != 1)
                return;
            WriteByte(toParent, 'T');
            const FolderLock lock(dir_.path(), std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs));
            WriteByte(toParent, lock.owns() ? 'L' : 'N');
        }
    });
    {
        const FolderLock held(dir_.path());
        ASSERT_TRUE(held.owns());
        child.send('g');
        ASSERT_EQ(child.receive(kAnswerTimeoutMs), std::optional<char>('T'));
        ASSERT_EQ(child.receive(kAnswerTimeoutMs), std::optional<char>('N')) << "the child got the lock we hold";
        child.send('g');
        ASSERT_EQ(child.receive(kAnswerTimeoutMs), std::optional<char>('T'));
    }
    EXPECT_EQ(child.receive(kAnswerTimeoutMs), std::optional<char>('L')) << "the child never got the lock";
    EXPECT_EQ(child.finish(kAnswerTimeoutMs), 0);
}

TEST_F(FileSystemTest, FolderLockLeavesOtherFoldersFree)
{
    ChildProcess child([&](int fromParent, int toParent) {
        char go;
        if (::read(fromParent, &go, 1) != 1)
            return;
        const FolderLock lock(elsewhere_.path());
        WriteByte(toParent, lock.owns() ? 'L' : 'N');
    });
    const FolderLock held(dir_.path());
    ASSERT_TRUE(held.owns());
    child.send('g');
    EXPECT_EQ(child.receive(kAnswerTimeoutMs), std::optional<char>('L'));
    EXPECT_EQ(child.finish(kAnswerTimeoutMs), 0);
}

TEST_F(FileSystemTest, FolderLockGivesUpOnAHolderThatNeverLetsGo)
{
    // Each lock opens the folder anew, so two in one process contend like two copies.
    const FolderLock held(dir_.path());
    ASSERT_TRUE(held.owns());
    const FolderLock waiting(dir_.path(), std::chrono::steady_clock::now() + std::chrono::milliseconds(30));
    EXPECT_FALSE(waiting.owns());
}

} // namespace
