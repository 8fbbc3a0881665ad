#pragma once

// Temporary folders for tests: each test works in a folder of its own below
// $TMPDIR, removed with everything in it when the test ends.

#include <string>
#include <string_view>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // path() + "/" + name
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

// Points the desktop's special folders (and so the registry file) into a
// temporary folder for the life of the object, and back afterwards.
class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders &) = delete;
    TestFolders &operator=(const TestFolders &) = delete;

    const std::string &root() const { return root_.path(); }
    std::string commonAppData() const;   // root/common-data
    std::string userAppData() const;     // root/user-data
    std::string registryFile() const;    // root/config/Tolmar7/registry.reg
    // The shared profile folder and the legacy per-user one.
    std::string profileFolder() const;
    std::string legacyFolder() const;

private:
    TempDir root_;
};

// Whole-file helpers for assertions and fixtures.
std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, std::string_view bytes);
// The permission bits of what the path leads to (links followed), or -1.
int ModeOf(const std::string &path);
// The names of every entry of a folder, sorted; empty for a missing folder.
std::vector<std::string> FolderEntries(const std::string &folder);
// A Unix-domain socket at `path`, an entry that is neither file nor folder.
void MakeSocket(const std::string &path);
// A UTF-16 file with its byte-order mark, built without the codec under test.
std::string Utf16File(std::u16string_view text, bool bigEndian);
// A fixture below tests/fixtures, e.g. Fixture("ini/quoted.ini").
std::string FixturePath(std::string_view relative);
