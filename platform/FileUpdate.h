#pragma once

// The one read-modify-write of a file that every writer of the program goes
// through, the INI profiles and the registry file alike: under the folder's
// lock, the file is read as it stands, changed in memory and replaced in one
// step, so that a change another copy made meanwhile is kept and a failure
// leaves the file as it was.
//
// What stands under the name decides where a change starts:
//   - a regular file (links followed) that we may read and write, within the
//     read limit: its bytes;
//   - nothing, a dangling link or a link loop: nothing; the update puts a
//     regular file in place of the link, never writes through it;
//   - anything else (a folder, a FIFO, a socket, a device, a file we may not
//     read or write, one over the read limit): refused, so that an update
//     never replaces what it could not see.

#include "platform/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// An update that did not land; what() is the file's path, code() the reason.
class FileUpdateError : public std::system_error {
public:
    FileUpdateError(int error, const std::string &path)
        : std::system_error(error, std::generic_category(), path), path_(path)
    {
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// The bytes a change of `path` starts from (empty for a file still to be
// made), by the rule above, but for the right to write: a file that a change
// only starts from (a renamed profile's old file) need not be ours. Throws
// FileUpdateError when the entry is refused. A caller that writes the bytes
// back holds the folder's lock from here on.
std::string ReadForUpdate(const std::string &path);

// Throws FileUpdateError (EACCES) when `path` is a file whose permission bits
// keep us from writing it: a read-only file stays as it is, as on Windows,
// even though the folder would let us rename a new one over it.
void CheckWritable(const std::string &path);

// One read-modify-write of `path`: `edit` gets the bytes that ReadForUpdate
// gives and returns the new ones, or nothing to leave the file alone. True
// when the file was replaced. Throws FileUpdateError when the file is refused
// or cannot be replaced; an exception from `edit` passes through. Either way
// the file stays as it was.
bool UpdateFile(const std::string &path, const std::function<std::optional<std::string>(std::string_view)> &edit,
                const FileSystem::FileAttributes &attributes = {});
