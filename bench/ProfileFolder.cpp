#include "bench/ProfileFolder.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace ProfileFolder {
namespace {

std::string Number(const char *format, int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void WriteWhole(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), path);
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    const int err = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size()))
        throw std::system_error(written < 0 ? err : EIO, std::generic_category(), path);
}

} // namespace

std::string ProfileName(int index)
{
    return (index % 10 == 7 ? "Филиал " : "branch-") + Number("%05d", index) + ".ini";
}

std::string ProfileText(int index)
{
    const std::string n = Number("%03d", index % 1000);
    std::string text;
    // Some profiles keep a section of another program before ours.
    if (index % 50 == 13)
        text += "[Display]\r\nColor=blue\r\nFontSize=11\r\n\r\n";
    text += "[Tolmar]\r\n"
            "RegNode=Tolmar7\r\n"
            "ServAddr=srv-" + n + ".branch.example:211\r\n"
            "EventEvAddr=\r\n"
            "EventPort=7000\r\n"
            "SchemeName=MAIN_" + n + "\r\n";
    // And some carry a note of their own and a section after ours.
    if (index % 25 == 4) {
        text += "Comment=edited by hand\r\n"
                "\r\n[Client]\r\nLastUser=operator\r\nTimeout=30\r\n";
    }
    return text;
}

void Fill(const std::string &folder, int count)
{
    if (!FileSystem::ForceDirectories(folder))
        throw std::system_error(errno, std::generic_category(), folder);
    for (int i = 0; i < count; ++i)
        WriteWhole(folder + "/" + ProfileName(i), ProfileText(i));
}

} // namespace ProfileFolder
