#include "platform/FileUpdate.h"

#include "platform/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::string ReadForUpdate(const std::string &path)
{
    if (path.empty())
        throw FileUpdateError(ENOENT, path);
    std::string bytes;
    switch (FileSystem::ReadRegularFile(path, bytes)) {
    case FileSystem::ReadStatus::Ok:
        return bytes;
    case FileSystem::ReadStatus::Missing:
        return {};
    case FileSystem::ReadStatus::NotAFile:
        throw FileUpdateError(FileSystem::GetPathInfo(path).IsDirectory() ? EISDIR : EINVAL, path);
    case FileSystem::ReadStatus::TooLarge:
        throw FileUpdateError(EFBIG, path);
    case FileSystem::ReadStatus::Failed:
        break;
    }
    throw FileUpdateError(EACCES, path);
}

void CheckWritable(const std::string &path)
{
    if (FileSystem::GetPathInfo(path).IsFile() && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileUpdateError(errno, path);
}

bool UpdateFile(const std::string &path, const std::function<std::optional<std::string>(std::string_view)> &edit,
                const FileSystem::FileAttributes &attributes)
{
    // Held until the new file is in place, so that the file read is the one
    // replaced and a concurrent writer's change is not lost.
    const FolderLock lock(FileSystem::ExtractFileDir(path));
    std::string bytes = ReadForUpdate(path);
    CheckWritable(path);
    const std::optional<std::string> changed = edit(bytes);
    if (!changed)
        return false;
    try {
        FileSystem::ReplaceFileAtomically(path, *changed, attributes);
    } catch (const std::system_error &e) {
        throw FileUpdateError(e.code().value(), path);
    }
    return true;
}
