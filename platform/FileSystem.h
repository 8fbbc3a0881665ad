#pragma once

// File operations of the profile store, on POSIX. Paths are UTF-8 texts (or
// whatever bytes a file name holds) with "/" as separator.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace FileSystem {

// What a path leads to, links followed.
enum class PathType { None, File, Directory, Other };

// Everything the program asks of a path, from one lstat (and one stat for a
// link). `type` and the attributes are those of what the path leads to.
struct PathInfo {
    PathType type = PathType::None;   // None: nothing, a dangling link or a link loop
    bool isLink = false;              // the entry itself is a symbolic link
    int mode = -1;                    // permission bits (07777); -1 when there is nothing
    uid_t owner = 0;
    gid_t group = 0;
    std::int64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;

    bool Exists() const { return type != PathType::None; }
    // Something stands under the name: a dangling link too.
    bool EntryExists() const { return Exists() || isLink; }
    // A regular file: not a folder, a FIFO, a socket or a device.
    bool IsFile() const { return type == PathType::File; }
    bool IsDirectory() const { return type == PathType::Directory; }
    // Both lead to one existing file or folder (same device and inode).
    bool SameFileAs(const PathInfo &other) const
    {
        return Exists() && other.Exists() && device == other.device && inode == other.inode;
    }
};

PathInfo GetPathInfo(const std::string &path);

// True for an existing entry that is not a folder, links followed; false for
// the empty path.
bool FileExists(const std::string &path);

// Creates the folder and every missing folder above it; true when the folder
// exists afterwards. Folders it makes get `mode` whatever the umask, or,
// when `mode` is negative, 0777 less the umask.
bool ForceDirectories(const std::string &path, int mode = -1);

// Deletes one file (never a folder); true when it is gone. On failure `error`,
// when given, receives the errno value.
bool DeleteFile(const std::string &path, int *error = nullptr);

// Creates the file or truncates it to zero bytes, writing nothing; throws
// std::system_error when it cannot.
void CreateEmptyFile(const std::string &path);

// The permission bits and owner that a replaced file gets.
struct FileAttributes {
    // The permission bits; negative: those of the file replaced, or 0666 less
    // the umask for a new file.
    int mode = -1;
    // Bits added whatever the mode.
    int atLeast = 0;
    // Honoured only when the program runs as root (anyone else cannot give a
    // file away): the owner and group; negative: those of the file replaced.
    // So a save by root keeps a user's profile the user's.
    long owner = -1;
    long group = -1;
};

// Replaces `path` with `bytes` in one step: a temporary file in the same folder
// whose name never ends in ".ini", flushed, renamed over the target, then the
// folder flushed. Throws std::system_error on failure; the old file then stays
// as it was and no temporary file remains.
void ReplaceFileAtomically(const std::string &path, std::string_view bytes, const FileAttributes &attributes = {});

// What a bounded read found.
enum class ReadStatus {
    Ok,
    Missing,    // nothing under the name, a dangling link or a link loop
    NotAFile,   // a folder, a FIFO, a socket or a device
    TooLarge,   // more bytes than the read takes
    Failed,     // the file may not be read, or the read failed
};

// A profile is a few hundred bytes, the registry file a few lines: no file the
// program reads needs more, and a file in the shared folder is anybody's.
inline constexpr std::size_t kReadLimit = std::size_t(1) << 20;

// Reads a regular file whole into `bytes`, at most `limit` bytes, whatever
// its size claims (a sparse file, an endless kernel file): anything longer is
// TooLarge and `bytes` is left empty, as on every status but Ok. Never blocks
// on a FIFO. In a sticky folder that everybody may write to, a link that
// another user made there is not followed (Failed), as the kernel's
// protected_symlinks would have it.
ReadStatus ReadRegularFile(const std::string &path, std::string &bytes, std::size_t limit = kReadLimit);

// Copies `source` over `target` in one step, as ReplaceFileAtomically, with
// the source's permission bits unless `attributes` says otherwise; true on
// success. A failure leaves the target as it was.
bool CopyFileReplacing(const std::string &source, const std::string &target, FileAttributes attributes = {});

// Removes the temporary files that ReplaceFileAtomically left in `folder`
// when the process was killed before the rename: only this user's, and only
// those older than `minimumAge`, so that a write under way in another copy of
// the program keeps its file. Returns how many were removed.
std::size_t RemoveStaleTemporaryFiles(const std::string &folder, std::chrono::seconds minimumAge);

// The names of every entry of `folder` (files, folders, dot-files and
// dangling links alike) whose name ends in `extension` without regard to case,
// sorted by name without regard to case, as an NTFS search returns them. A
// missing or unreadable folder gives an empty list.
std::vector<std::string> FindFiles(const std::string &folder, std::string_view extension);

// How many entries FindFiles would list, without listing or sorting them.
std::size_t CountFiles(const std::string &folder, std::string_view extension);

// The order in which FindFiles lists names: <0, 0 or >0.
int CompareFileNames(std::string_view a, std::string_view b);

// The name of an entry of `folder` that equals `name`, or, where that is
// missing, differs from it only in letter case; empty when there is none.
std::string FindNameNoCase(const std::string &folder, const std::string &name);

// The text after the last "/" of a path; the whole path when it holds none.
std::string ExtractFileName(std::string_view path);

// The folder part of a path: the text before its last "/", but "/" for a
// path whose only separator is its first character; the empty text for a bare name.
std::string ExtractFileDir(std::string_view path);

// The text without every character up to U+0020 at either end.
std::string Trim(std::string_view text);

} // namespace FileSystem
