#include "StoreFixture.h"

#include "platform/FileSystem.h"

#include <filesystem>

namespace {

class MigrationTest : public StoreTest {
protected:
    std::string Legacy(const std::string &fileName, const std::string &content) const
    {
        const std::string path = folders.legacyFolder() + "/" + fileName;
        WriteFileBytes(path, content);
        return path;
    }
    std::string Current(const std::string &fileName) const { return folders.profileFolder() + "/" + fileName; }
};

const std::string kEarlier = "/somewhere/Earlier.ini";

} // namespace

TEST_F(MigrationTest, CopiesTheProfilesAndMakesConfigActive)
{
    const std::string a = Legacy("A.ini", ProfileText("a", "", "", "SA"));
    const std::string config = Legacy("Config.ini", ProfileText("c", "", "", "SC"));
    Legacy("B.ini", "[Other]\r\nX=1\r\n");
    store->SetUpConfigurationDirrectory("Tolmar7Connections");

    EXPECT_EQ(ReadFileBytes(Current("A.ini")), ReadFileBytes(a));
    EXPECT_EQ(ReadFileBytes(Current("Config.ini")), ReadFileBytes(config));
    EXPECT_FALSE(FileSystem::FileExists(Current("B.ini")));
    EXPECT_EQ(Pointer(), Current("Config.ini"));
    // The old folder is only read.
    EXPECT_TRUE(FileSystem::FileExists(a));
    EXPECT_TRUE(FileSystem::FileExists(config));
    EXPECT_EQ(store->DirList, (std::vector<std::string>{"A.ini", "Config.ini"}));
}

TEST_F(MigrationTest, WithoutAProfileNamedConfigThePointerStays)
{
    const struct {
        const char *state;
        std::vector<std::pair<std::string, std::string>> legacy;
        std::vector<std::string> copied;
    } cases[] = {
        {"only A", {{"A.ini", ProfileText("a", "", "", "SA")}}, {"A.ini"}},
        {"Config without section", {{"A.ini", ProfileText("a", "", "", "SA")}, {"Config.ini", "[X]\r\nY=1\r\n"}}, {"A.ini"}},
        {"Config with empty section", {{"Config.ini", "[Tolmar]\r\n"}}, {}},
        {"no legacy folder", {}, {}},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(folders.userAppData());
        std::filesystem::remove_all(folders.profileFolder());
        std::filesystem::create_directories(folders.profileFolder());
        WriteFileBytes(folders.registryFile(), "Windows Registry Editor Version 5.00\n\n"
                                               "[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n"
                                               "\"Tolmar7ActiveConfiguration\"=\"" + kEarlier + "\"\n");
        for (const auto &[name, content] : c.legacy)
            Legacy(name, content);
        store = std::make_unique<TSysSchemeListManager>(folders.root() + "/bin/tool");
        store->SetUpConfigurationDirrectory("Tolmar7Connections");
        EXPECT_EQ(FileSystem::FindFiles(folders.profileFolder(), ".ini"), c.copied) << c.state;
        EXPECT_EQ(Pointer(), kEarlier) << c.state;
    }
}

TEST_F(MigrationTest, ReplacesAProfileOfTheSameNameAndMakesItReadableByAll)
{
    const struct {
        int legacy;
        int copied;
    } cases[] = {{0440, 0644}, {0600, 0644}, {0644, 0644}, {0664, 0664}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.legacy);
        const std::string legacy = Legacy("A.ini", ProfileText("legacy", "", "", "SA"));
        ASSERT_EQ(::chmod(legacy.c_str(), static_cast<mode_t>(c.legacy)), 0);
        WriteFileBytes(Current("A.ini"), ProfileText("current", "", "", "SA"));
        const mode_t old = ::umask(077);
        store->SetUpConfigurationDirrectory("");
        ::umask(old);
        EXPECT_EQ(ReadFileBytes(Current("A.ini")), ProfileText("legacy", "", "", "SA"));
        EXPECT_EQ(ModeOf(Current("A.ini")), c.copied);
    }
}

TEST_F(MigrationTest, TheArgumentChangesNothing)
{
    Legacy("Config.ini", ProfileText("c", "", "", "SC"));
    for (const char *name : {"", "Tolmar7Connections", "anything/../else"}) {
        std::filesystem::remove_all(folders.profileFolder());
        std::filesystem::create_directories(folders.profileFolder());
        store = std::make_unique<TSysSchemeListManager>(folders.root() + "/bin/tool");
        store->SetUpConfigurationDirrectory(name);
        EXPECT_TRUE(FileSystem::FileExists(Current("Config.ini"))) << name;
    }
}

TEST_F(MigrationTest, NameListOfTheProgramFolderByDefault)
{
    WriteFileBytes(folders.root() + "/bin/Local.ini", ProfileText("l", "", "", "SL"));
    WriteFileBytes(folders.root() + "/bin/Other.ini", "[NotOurs]\r\nX=1\r\n");
    Profile("Shared.ini", ProfileText("s", "", "", "SS"));
    store->GetDirectoryConfigurationList("");
    EXPECT_EQ(store->DirList, std::vector<std::string>{"Local.ini"});
    store->GetDirectoryConfigurationList(folders.profileFolder());
    EXPECT_EQ(store->DirList, std::vector<std::string>{"Shared.ini"});
}

TEST_F(MigrationTest, ATemporaryFileOfAnInterruptedCopyIsNeverTakenForAProfile)
{
    Legacy("A.ini", ProfileText("a", "", "", "SA"));
    // What a crash in the middle of a copy leaves behind.
    WriteFileBytes(Current(".A.ini.tmp-Ab12Cd"), ProfileText("a", "", "", "SA"));
    store->SetUpConfigurationDirrectory("");
    store->GetDirectoryConfigurationListExt("");
    EXPECT_EQ(store->ConfigurationList()->RecordCount(), 1);
}

TEST_F(MigrationTest, ConnectionsDeletedAfterTheCopyNeverComeBack)
{
    Legacy("Config.ini", ProfileText("c", "", "", "SC"));
    ASSERT_TRUE(store->MigrationDue());
    store->SetUpConfigurationDirrectory("Tolmar7Connections");
    EXPECT_FALSE(store->MigrationDue());
    EXPECT_TRUE(store->DeleteProfile(Current("Config.ini")).error.empty());
    // The folder is empty again, but this user's old profiles came in once.
    EXPECT_FALSE(store->MigrationDue());
    // A user who never had them copied still gets them.
    std::filesystem::remove(folders.registryFile());
    EXPECT_TRUE(store->MigrationDue());
}
