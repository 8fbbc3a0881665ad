#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace {

const std::string kKey = "\\SOFTWARE\\TOLMAR\\TOLMAR7";
const std::string kHead = "Windows Registry Editor Version 5.00\n\n";
const std::string kKeyLine = "[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n";
const std::string kPointerLine = "\"Tolmar7ActiveConfiguration\"=\"/var/lib/Tolmar7/Tolmar7Connections/Old.ini\"\n";

// Caps the size of files this process may write, so that a write fails even
// for root, whom permission bits do not stop. Writing past the cap raises
// SIGXFSZ, which is ignored meanwhile so that the write fails with EFBIG.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = old_;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

private:
    rlimit old_ {};
    void (*oldHandler_)(int) = SIG_DFL;
};

ino_t Inode(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::size_t Count(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class RegistryTest : public ::testing::Test {
protected:
    std::string File() const { return folders.registryFile(); }
    std::string Folder() const { return folders.root() + "/config/Tolmar7"; }
    void PutFixture() const { WriteFileBytes(File(), ReadFileBytes(FixturePath("registry/other-keys.reg"))); }

    TestFolders folders;
    Registry reg;
};

} // namespace

// Opening and creating keys.

TEST_F(RegistryTest, TheFileLivesInTheUsersConfigFolder)
{
    EXPECT_EQ(Registry::FilePath(), File());
}

TEST_F(RegistryTest, WithoutCreateAMissingFileOpensNothingAndWritesNothing)
{
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(std::filesystem::exists(folders.root() + "/config"));
    EXPECT_FALSE(reg.ValueExists("Tolmar7ActiveConfiguration"));
}

TEST_F(RegistryTest, CreateMakesFolderFileAndKeyAtOnce)
{
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_EQ(ReadFileBytes(File()), kHead + kKeyLine);
    reg.WriteString("Tolmar7ActiveConfiguration", "/path");
    reg.CloseKey();
    EXPECT_EQ(ReadFileBytes(File()),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n"
              "\"Tolmar7ActiveConfiguration\"=\"/path\"\n");

    Registry other;
    ASSERT_TRUE(other.OpenKey("software\\Tolmar\\tolmar7", false));
    EXPECT_TRUE(other.ValueExists("TOLMAR7ACTIVECONFIGURATION"));
    EXPECT_EQ(other.ReadString("tolmar7activeconfiguration"), "/path");
}

TEST_F(RegistryTest, KeySpellings)
{
    PutFixture();
    const struct {
        std::string key;
        bool opens;
    } cases[] = {
        {kKey, true},
        {"SOFTWARE\\TOLMAR\\TOLMAR7", true},
        {"\\software\\tolmar\\tolmar7\\", true},
        {"\\SOFTWARE\\TOLMAR", true},   // implied by the keys below it
        {"\\SOFTWARE\\TOLMAR\\TOLMAR", false},
        {"", false},
        {"\\", false},
        {"\\\\SOFTWARE\\TOLMAR\\TOLMAR7", false},
        {"\\SOFTWARE\\\\TOLMAR\\TOLMAR7", false},
        {"\\SOFTWARE\\TOLMAR\\TOLMAR7\n", false},
    };
    const std::string before = ReadFileBytes(File());
    for (const auto &c : cases)
        EXPECT_EQ(reg.OpenKey(c.key, false), c.opens) << c.key;
    // A path no key line can hold is refused rather than created.
    for (const std::string &key : {""s, "\\"s, "\\SOFTWARE\\\\X"s, "\\SOFTWARE\\X\nY"s, "\\SOFTWARE\\X\0Y"s})
        EXPECT_FALSE(reg.OpenKey(key, true)) << key;
    EXPECT_EQ(ReadFileBytes(File()), before);
}

TEST_F(RegistryTest, CreatingAnExistingKeyWritesNothing)
{
    PutFixture();
    const std::string before = ReadFileBytes(File());
    const ino_t inode = Inode(File());
    {
        // Even a file that could not be written opens: the key is there.
        FileSizeCap cap(16);
        EXPECT_TRUE(reg.OpenKey(kKey, true));
    }
    EXPECT_EQ(Inode(File()), inode);
    EXPECT_EQ(ReadFileBytes(File()), before);
}

TEST_F(RegistryTest, CreateFailsWhenTheFolderCannotBeMade)
{
    WriteFileBytes(Folder(), "a plain file where the folder belongs");
    EXPECT_FALSE(reg.OpenKey(kKey, true));
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_EQ(ReadFileBytes(Folder()), "a plain file where the folder belongs");
}

TEST_F(RegistryTest, CreateFailsWhenTheFileCannotBeWritten)
{
    PutFixture();
    const std::string before = ReadFileBytes(File());
    {
        FileSizeCap cap(64);
        EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\New", true));
    }
    EXPECT_EQ(ReadFileBytes(File()), before);
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"registry.reg"});
}

TEST_F(RegistryTest, AnEntryThatIsNotAFileReadsAsEmptyAndIsNeverReplaced)
{
    ASSERT_TRUE(std::filesystem::create_directories(Folder()));
    for (const bool fifo : {false, true}) {
        if (fifo)
            ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
        else
            ASSERT_TRUE(std::filesystem::create_directory(File()));
        // A FIFO without a writer must not hold us up.
        EXPECT_FALSE(reg.OpenKey(kKey, false)) << fifo;
        EXPECT_FALSE(reg.OpenKey(kKey, true)) << fifo;
        const auto type = std::filesystem::symlink_status(File()).type();
        EXPECT_EQ(type, fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
        std::filesystem::remove(File());
    }
}

TEST_F(RegistryTest, OpeningAnotherKeyClosesTheOpenOne)
{
    PutFixture();
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Missing", false));
    EXPECT_FALSE(reg.ValueExists("Tolmar7ActiveConfiguration"));
    EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
}

// Reading values.

TEST_F(RegistryTest, ValuesOfEveryType)
{
    PutFixture();
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    const struct {
        const char *name;
        bool exists, isString;
        std::string text;
    } cases[] = {
        {"Tolmar7ActiveConfiguration", true, true, "/var/lib/Tolmar7/Tolmar7Connections/Old.ini"},
        {"flags", true, false, ""},   // dword
        {"Blob", true, false, ""},    // hex over two lines
        {"Missing", false, true, ""},
        {"", false, true, ""},        // no default value in this key
    };
    for (const auto &c : cases) {
        EXPECT_EQ(reg.ValueExists(c.name), c.exists) << c.name;
        if (c.isString) {
            EXPECT_EQ(reg.ReadString(c.name), c.text) << c.name;
        } else {
            EXPECT_THROW(reg.ReadString(c.name), ERegistryException) << c.name;
        }
    }
    ASSERT_TRUE(reg.OpenKey(kKey + "\\Layout", false));
    EXPECT_EQ(reg.ReadString(""), R"(C:\Program Files\"Quoted")");
    EXPECT_THROW(reg.ReadString("Path"), ERegistryException);   // hex(2)
}

TEST_F(RegistryTest, WithoutAnOpenKeyNothingIsThere)
{
    EXPECT_FALSE(reg.ValueExists("v"));
    EXPECT_THROW(reg.ReadString("v"), ERegistryException);
    EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.CloseKey();
    EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
    EXPECT_EQ(ReadFileBytes(File()), kHead + kKeyLine);
}

// Writing values.

TEST_F(RegistryTest, WriteKeepsEveryOtherLineAndTheFileMode)
{
    PutFixture();
    const std::string fixture = ReadFileBytes(File());
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    reg.WriteString("Tolmar7ActiveConfiguration", "/new/Config.ini");

    std::string expected = fixture;
    expected.replace(expected.find(kPointerLine), kPointerLine.size(),
                     "\"Tolmar7ActiveConfiguration\"=\"/new/Config.ini\"\n");
    EXPECT_EQ(ReadFileBytes(File()), expected);
    EXPECT_EQ(std::filesystem::status(File()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                  | std::filesystem::perms::group_read);
    EXPECT_EQ(reg.ReadString("Tolmar7ActiveConfiguration"), "/new/Config.ini");
    EXPECT_TRUE(reg.ValueExists("Flags"));
}

TEST_F(RegistryTest, WriteThatCannotLandThrowsAndLeavesTheFile)
{
    PutFixture();
    const std::string before = ReadFileBytes(File());
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    bool threw = false;
    {
        FileSizeCap cap(64);
        try {
            reg.WriteString("Tolmar7ActiveConfiguration", "/new/Config.ini");
        } catch (const ERegistryException &) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadFileBytes(File()), before);
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"registry.reg"});   // no temporary left
    EXPECT_EQ(reg.ReadString("Tolmar7ActiveConfiguration"), "/var/lib/Tolmar7/Tolmar7Connections/Old.ini");
}

TEST_F(RegistryTest, TextsWithLineBreaksAreRefused)
{
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString("v", "old");
    const std::string before = ReadFileBytes(File());
    const struct {
        std::string name, value;
    } cases[] = {{"v", "a\nb"}, {"v", "a\r"}, {"v", "a\0b"s}, {"v\n", "x"}, {"\rw", "x"}};
    for (const auto &c : cases)
        EXPECT_THROW(reg.WriteString(c.name, c.value), ERegistryException) << c.name << c.value;
    EXPECT_EQ(ReadFileBytes(File()), before);
}

TEST_F(RegistryTest, WriteStartsFromTheFileAsItNowStands)
{
    ASSERT_TRUE(reg.OpenKey(kKey, true));

    // Another copy of the program added a value since the key was opened.
    WriteFileBytes(File(), kHead + kKeyLine + "\"Theirs\"=\"1\"\n");
    reg.WriteString("Ours", "2");
    EXPECT_EQ(ReadFileBytes(File()), kHead + kKeyLine + "\"Theirs\"=\"1\"\n\"Ours\"=\"2\"\n");

    // ... then removed the key: it comes back, at the end.
    const std::string other = kHead + "[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n\"x\"=dword:00000002\n";
    WriteFileBytes(File(), other);
    reg.WriteString("Ours", "3");
    EXPECT_EQ(ReadFileBytes(File()), other + "\n" + kKeyLine + "\"Ours\"=\"3\"\n");

    // ... then removed the file and its folder.
    std::filesystem::remove_all(Folder());
    reg.WriteString("Ours", "4");
    EXPECT_EQ(ReadFileBytes(File()), kHead + kKeyLine + "\"Ours\"=\"4\"\n");
}

TEST_F(RegistryTest, WritersAtTheSameTimeLoseNothing)
{
    constexpr int kWriters = 2;
    constexpr int kValues = 25;
    std::vector<int> failures(kWriters, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([w, &failures] {
            Registry r;
            for (int i = 0; i < kValues; ++i) {
                try {
                    if (!r.OpenKey(kKey, true))
                        ++failures[w];
                    else
                        r.WriteString("W" + std::to_string(w) + "-" + std::to_string(i), "x");
                } catch (const ERegistryException &) {
                    ++failures[w];
                }
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));

    const std::string text = ReadFileBytes(File());
    EXPECT_EQ(Count(text, kKeyLine), 1u) << text;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(reg.ReadString("W" + std::to_string(w) + "-" + std::to_string(i)), "x") << w << " " << i;
}
