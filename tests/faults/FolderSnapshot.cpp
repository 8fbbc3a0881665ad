#include "faults/FolderSnapshot.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Describe(const std::string &path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "gone";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    std::string text = std::string("mode ") + mode + " owner " + std::to_string(st.st_uid) + ":"
        + std::to_string(st.st_gid) + " ";
    if (S_ISLNK(st.st_mode))
        return text + "link to " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(st.st_mode))
        return text + "folder";
    if (S_ISFIFO(st.st_mode))
        return text + "FIFO";
    if (S_ISSOCK(st.st_mode))
        return text + "socket";
    if (!S_ISREG(st.st_mode))
        return text + "other";
    const std::string bytes = ReadFileBytes(path);
    // Big files by size and hash: a snapshot of a 10 MB profile stays small.
    if (bytes.size() > 4096)
        return text + "file of " + std::to_string(bytes.size()) + " bytes, hash "
            + std::to_string(std::hash<std::string>{}(bytes));
    return text + "file \"" + bytes + "\"";
}

} // namespace

FolderSnapshot::FolderSnapshot(const std::string &folder, const std::vector<std::string> &skip)
{
    namespace fs = std::filesystem;
    std::error_code error;
    entries_["."] = Describe(folder);
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder, error).string();
        if (std::find(skip.begin(), skip.end(), relative) != skip.end()) {
            it.disable_recursion_pending();
            continue;
        }
        entries_[relative] = Describe(it->path().string());
    }
}

::testing::AssertionResult FolderSnapshot::Same(const FolderSnapshot &before, const FolderSnapshot &after)
{
    std::string text;
    for (const auto &[path, description] : before.entries_) {
        const auto other = after.entries_.find(path);
        if (other == after.entries_.end())
            text += "removed " + path + " (" + description + ")\n";
        else if (other->second != description)
            text += "changed " + path + ": " + description + " -> " + other->second + "\n";
    }
    for (const auto &[path, description] : after.entries_)
        if (!before.entries_.count(path))
            text += "added " + path + " (" + description + ")\n";
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the folder changed:\n" << text;
}
