#include "platform/FileSystem.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>

namespace FileSystem {
namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::system_error SystemError(const std::string &what, int err = errno)
{
    return std::system_error(err, std::generic_category(), what);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t CurrentUmask()
{
    // The kernel tells the umask without changing it; setting it to read it
    // would touch every thread's new files for a moment.
    std::string status;
    if (ReadRegularFile("/proc/self/status", status) == ReadStatus::Ok) {
        const auto at = status.find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 8, nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Between a file's name and the random letters of its temporary copy.
constexpr std::string_view kTempInfix = ".tmp-";

// The part of a file name that goes into its temporary file's name: short
// enough that the temporary name stays within the 255 bytes that a name may
// have, and never cut inside a UTF-8 sequence.
std::string_view TempNameStem(std::string_view name)
{
    constexpr std::size_t kMaxStem = 200;
    if (name.size() <= kMaxStem)
        return name;
    std::size_t cut = kMaxStem;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// Syncs the folder so that a rename in it outlives a power cut.
void SyncFolder(const std::string &folder)
{
    const Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// Whether a read may follow the link at `path`. In a folder where everybody
// may add files and the sticky bit keeps them apart (the shared profile
// folder, /tmp), a link that another user planted is never followed: it
// could lead a read to this user's private files, whose bytes a save would
// then put where everybody reads them. The kernel's protected_symlinks rule,
// kept whether or not the machine has it on.
bool MayFollowLink(const std::string &path)
{
    struct stat link {}, folder {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    const std::string dir = ExtractFileDir(path);
    if (::stat(dir.empty() ? "." : dir.c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Calls `visit` with the name of every entry of `folder` (but "." and "..")
// that ends in `extension` without regard to case, in the folder's own order.
template <typename Visit>
void ForEachEntryEndingIn(const std::string &folder, std::string_view extension, Visit &&visit)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && TextCase::EndsWithNoCase(name, extension))
            visit(name);
    }
}

} // namespace

PathInfo GetPathInfo(const std::string &path)
{
    PathInfo info;
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return info;
    if (S_ISLNK(st.st_mode)) {
        info.isLink = true;
        if (::stat(path.c_str(), &st) != 0)
            return info;   // dangling, or a loop
    }
    info.type = S_ISREG(st.st_mode) ? PathType::File : S_ISDIR(st.st_mode) ? PathType::Directory : PathType::Other;
    info.mode = static_cast<int>(st.st_mode & 07777);
    info.owner = st.st_uid;
    info.group = st.st_gid;
    info.size = static_cast<std::int64_t>(st.st_size);
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}

bool FileExists(const std::string &path)
{
    const PathInfo info = GetPathInfo(path);
    return info.Exists() && !info.IsDirectory();
}

bool ForceDirectories(const std::string &path, int mode)
{
    if (path.empty())
        return false;
    if (GetPathInfo(path).IsDirectory())
        return true;
    const std::string parent = ExtractFileDir(path);
    if (!parent.empty() && parent != path && !ForceDirectories(parent, mode))
        return false;
    if (::mkdir(path.c_str(), 0777) == 0) {
        if (mode >= 0)
            ::chmod(path.c_str(), static_cast<mode_t>(mode));
        return true;
    }
    // Another process may have made it in the meantime; that is success too.
    // Otherwise errno keeps the reason for the caller.
    const int err = errno;
    if (GetPathInfo(path).IsDirectory())
        return true;
    errno = err;
    return false;
}

bool DeleteFile(const std::string &path, int *error)
{
    const int err = GetPathInfo(path).IsDirectory() ? EISDIR : ::unlink(path.c_str()) == 0 ? 0 : errno;
    if (error)
        *error = err;
    return err == 0;
}

void CreateEmptyFile(const std::string &path)
{
    // O_NONBLOCK: a FIFO under the file's name (the profile folder is shared by
    // all users) must not hold the program until someone opens it for reading.
    const Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.get() < 0)
        throw SystemError(path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw SystemError(path);
    if (!S_ISREG(st.st_mode))
        throw SystemError(path, EINVAL);
}

bool CopyFileReplacing(const std::string &source, const std::string &target, FileAttributes attributes)
{
    std::string bytes;
    if (ReadRegularFile(source, bytes) != ReadStatus::Ok)
        return false;
    if (attributes.mode < 0)
        attributes.mode = GetPathInfo(source).mode;
    try {
        ReplaceFileAtomically(target, bytes, attributes);
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

void ReplaceFileAtomically(const std::string &path, std::string_view bytes, const FileAttributes &attributes)
{
    const std::string folder = ExtractFileDir(path);
    const std::string name = ExtractFileName(path);
    // The temporary name ends in random letters and digits, never in ".ini",
    // so a copy left behind by a crash is never taken for a profile.
    std::string temp = (folder.empty() ? "" : (folder == "/" ? "/" : folder + "/"))
        + "." + std::string(TempNameStem(name)) + std::string(kTempInfix) + "XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        throw SystemError(path);
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        return SystemError(path, err);
    };

    const PathInfo replaced = GetPathInfo(path);
    int mode = attributes.mode;
    if (mode < 0)
        mode = replaced.mode;
    if (mode < 0)
        mode = static_cast<int>(0666 & ~CurrentUmask());
    mode |= attributes.atLeast;

    if (!WriteAll(fd.get(), bytes))
        throw fail(errno);
    if (::geteuid() == 0) {
        const long owner = attributes.owner >= 0 ? attributes.owner : replaced.Exists() ? long(replaced.owner) : -1;
        const long group = attributes.group >= 0 ? attributes.group : replaced.Exists() ? long(replaced.group) : -1;
        if ((owner >= 0 || group >= 0)
            && ::fchown(fd.get(), static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0)
            throw fail(errno);
    }
    // After fchown, which clears the set-id bits.
    if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0 || ::fsync(fd.get()) != 0)
        throw fail(errno);
    if (::close(fd.release()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
        throw fail(errno);
    SyncFolder(folder);
}

ReadStatus ReadRegularFile(const std::string &path, std::string &bytes, std::size_t limit)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    // O_NOFOLLOW first: a link costs a look at who planted it, a file nothing.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    Fd fd(::open(path.c_str(), kFlags | O_NOFOLLOW));
    if (fd.get() < 0 && errno == ELOOP) {
        if (!MayFollowLink(path))
            return ReadStatus::Failed;
        fd.reset(::open(path.c_str(), kFlags));
    }
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
            return ReadStatus::Missing;
        // A socket cannot be opened at all.
        return errno == ENXIO ? ReadStatus::NotAFile : ReadStatus::Failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return ReadStatus::Failed;
    if (!S_ISREG(st.st_mode))
        return ReadStatus::NotAFile;
    // The size that fstat tells is a hint, never a promise: a sparse file may
    // claim 100 GB, and a kernel file claims nothing and never ends.
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit)
        return ReadStatus::TooLarge;
    const std::size_t hint = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    // Up to one byte over the limit is read: that byte tells a file too long.
    std::string buffer(hint > 0 ? hint : std::min<std::size_t>(limit + 1, 4096), '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == buffer.size()) {
            // Once the file's whole size is in, the read that would only report
            // its end is spared: a listing reads thousands of small profiles,
            // and that call is a fifth of the system calls for each. (A file
            // that grows while it is read is read as it stood at fstat.)
            if (hint > 0)
                break;
            if (have > limit)
                return ReadStatus::TooLarge;
            buffer.resize(std::min(limit + 1, buffer.size() * 2));
        }
        const ssize_t n = ::read(fd.get(), buffer.data() + have, buffer.size() - have);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Failed;
        }
        have += static_cast<std::size_t>(n);
    }
    if (have > limit)
        return ReadStatus::TooLarge;
    buffer.resize(have);
    bytes = std::move(buffer);
    return ReadStatus::Ok;
}

std::size_t RemoveStaleTemporaryFiles(const std::string &folder, std::chrono::seconds minimumAge)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return 0;
    const auto isRandom = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(minimumAge.count());
    std::size_t removed = 0;
    while (const dirent *entry = ::readdir(dir.get())) {
        // "." + the file's name + ".tmp-" + six random letters and digits.
        const std::string_view name = entry->d_name;
        constexpr std::size_t kRandom = 6;
        if (name.size() < 1 + kTempInfix.size() + kRandom || name.front() != '.'
            || name.substr(name.size() - kRandom - kTempInfix.size(), kTempInfix.size()) != kTempInfix
            || !std::all_of(name.end() - kRandom, name.end(), isRandom))
            continue;
        struct stat st {};
        const std::string path = folder + "/" + std::string(name);
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && st.st_mtime < cutoff && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

int CompareFileNames(std::string_view a, std::string_view b)
{
    if (const int folded = TextCase::Upper(a).compare(TextCase::Upper(b)))
        return folded;
    return a.compare(b);
}

std::vector<std::string> FindFiles(const std::string &folder, std::string_view extension)
{
    std::vector<std::string> names;
    ForEachEntryEndingIn(folder, extension, [&names](std::string_view name) { names.emplace_back(name); });
    // Fold each name once, not once per comparison.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto &name : names)
        keyed.emplace_back(TextCase::Upper(name), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
    return names;
}

std::size_t CountFiles(const std::string &folder, std::string_view extension)
{
    std::size_t count = 0;
    ForEachEntryEndingIn(folder, extension, [&count](std::string_view) { ++count; });
    return count;
}

std::string FindNameNoCase(const std::string &folder, const std::string &name)
{
    // A link whose target is gone still holds the name, and the exact
    // spelling must win over another one even then.
    if (GetPathInfo(folder + "/" + name).EntryExists())
        return name;
    // Of several spellings, the first in search order is taken.
    for (const std::string &candidate : FindFiles(folder, name))
        if (TextCase::EqualsNoCase(candidate, name))
            return candidate;
    return {};
}

std::string ExtractFileName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string Trim(std::string_view text)
{
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace FileSystem
