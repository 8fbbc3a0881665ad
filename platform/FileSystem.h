#pragma once

// File operations of the profile store, on POSIX. Paths are UTF-8 texts
// with "/" as separator.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace FileSystem {

// True for an existing entry that is not a folder, links followed; false for
// the empty path.
bool FileExists(const std::string &path);

// True for an existing regular file, links followed: not a folder, a FIFO,
// a socket or a device.
bool IsRegularFile(const std::string &path);

// True when anything stands under the name, a dangling link included.
bool EntryExists(const std::string &path);

// True for an existing folder, links followed.
bool DirectoryExists(const std::string &path);

// Creates the folder and every missing folder above it; true when the folder
// exists afterwards.
bool ForceDirectories(const std::string &path);

// Deletes one file (never a folder); true when it is gone. On failure `error`,
// when given, receives the system's reason.
bool DeleteFile(const std::string &path, std::string *error = nullptr);

// Creates the file or truncates it to zero bytes, writing nothing; throws
// std::system_error when it cannot.
void CreateEmptyFile(const std::string &path);

// Copies `source` over `target` in one step (a temporary file beside the
// target, then a rename), with the source's permission bits; true on success.
// A failure leaves the target as it was.
bool CopyFileReplacing(const std::string &source, const std::string &target);

// Replaces `path` with `bytes` in one step: a temporary file in the same folder
// whose name never ends in ".ini", flushed, then renamed over the target. The
// file gets `mode`, or, when `mode` is negative, the mode of the file it
// replaces, or 0666 less the umask for a new file. Throws std::system_error on
// failure; the old file then stays as it was and no temporary file remains.
void ReplaceFileAtomically(const std::string &path, std::string_view bytes, int mode = -1);

// Reads the whole of a regular file into `bytes`. False, at once and without
// blocking, for a missing entry, a folder, a FIFO, a socket or a device.
bool ReadRegularFile(const std::string &path, std::string &bytes);

// The permission bits of an existing entry, links followed, or -1.
int FileMode(const std::string &path);

// The names of every entry of `folder` (files, folders, dot-files and
// dangling links alike) whose name ends in `extension` without regard to case,
// sorted by name without regard to case, as an NTFS search returns them. A
// missing or unreadable folder gives an empty list.
std::vector<std::string> FindFiles(const std::string &folder, std::string_view extension);

// How many entries FindFiles would list, without listing or sorting them.
std::size_t CountFiles(const std::string &folder, std::string_view extension);

// The name of an entry of `folder` that equals `name`, or, where that is
// missing, differs from it only in letter case; empty when there is none.
std::string FindNameNoCase(const std::string &folder, const std::string &name);

// True when both paths name the same existing file (same device and inode).
bool SameFile(const std::string &a, const std::string &b);

// The text after the last "/" of a path; the whole path when it holds none.
std::string ExtractFileName(std::string_view path);

// The folder part of a path: the text before its last "/", but "/" for a
// path whose only separator is its first character; the empty text for a bare name.
std::string ExtractFileDir(std::string_view path);

// The text without every character up to U+0020 at either end.
std::string Trim(std::string_view text);

} // namespace FileSystem
