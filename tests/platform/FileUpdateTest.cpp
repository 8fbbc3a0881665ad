// The one read-modify-write under the INI files and the registry file: what
// stands under the name decides whether a change starts from its bytes, from
// nothing, or is refused, and a refused or failed change leaves everything as
// it was.

#include "platform/FileUpdate.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::string> Append(std::string_view bytes)
{
    return std::string(bytes) + "+";
}

} // namespace

TEST(FileUpdate, WhatStandsUnderTheNameDecidesWhereAChangeStarts)
{
    const struct {
        const char *name;
        std::function<void(const TempDir &, const std::string &)> make;
        const char *result;   // the file afterwards; nullptr: refused
    } cases[] = {
        {"a file", [](const TempDir &, const std::string &p) { WriteFileBytes(p, "old"); }, "old+"},
        {"nothing", [](const TempDir &, const std::string &) {}, "+"},
        {"a dangling link", [](const TempDir &d, const std::string &p) { ::symlink((d / "gone").c_str(), p.c_str()); }, "+"},
        {"a link loop", [](const TempDir &, const std::string &p) { ::symlink(p.c_str(), p.c_str()); }, "+"},
        {"a folder", [](const TempDir &, const std::string &p) { std::filesystem::create_directory(p); }, nullptr},
        {"a FIFO", [](const TempDir &, const std::string &p) { ::mkfifo(p.c_str(), 0600); }, nullptr},
        {"a socket", [](const TempDir &, const std::string &p) { MakeSocket(p); }, nullptr},
        {"a file over the read limit",
         [](const TempDir &, const std::string &p) {
             WriteFileBytes(p, "x");
             std::filesystem::resize_file(p, FileSystem::kReadLimit + 1);
         },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = dir / "x.ini";
        c.make(dir, path);
        const auto before = FolderEntries(dir.path());
        if (c.result) {
            EXPECT_TRUE(UpdateFile(path, Append));
            EXPECT_EQ(ReadFileBytes(path), c.result);
            // A link is replaced, never written through.
            EXPECT_FALSE(std::filesystem::is_symlink(path));
            EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
        } else {
            EXPECT_THROW(UpdateFile(path, Append), FileUpdateError);
            EXPECT_EQ(FolderEntries(dir.path()), before);
        }
    }
}

TEST(FileUpdate, AnEditThatWritesNothingOrFailsLeavesTheFile)
{
    const TempDir dir;
    const std::string path = dir / "x.ini";
    WriteFileBytes(path, "old");
    EXPECT_FALSE(UpdateFile(path, [](std::string_view) { return std::nullopt; }));
    EXPECT_THROW(UpdateFile(path, [](std::string_view) -> std::optional<std::string> { throw std::invalid_argument("no"); }),
                 std::invalid_argument);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"x.ini"});
}

TEST(FileUpdate, AFileWeMayNotWriteIsReadButNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    const TempDir dir;
    const std::string path = dir / "x.ini";
    WriteFileBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(ReadForUpdate(path), "old");
    EXPECT_THROW(UpdateFile(path, Append), FileUpdateError);
    EXPECT_EQ(ReadFileBytes(path), "old");
}
