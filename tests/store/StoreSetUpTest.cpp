#include "StoreFixture.h"

#include "platform/FileSystem.h"

#include <filesystem>

TEST(StoreSetUp, CreatesTheSharedProfileFolderWithEveryFolderAbove)
{
    TestFolders folders;
    ASSERT_FALSE(FileSystem::GetPathInfo(folders.commonAppData()).IsDirectory());
    TSysSchemeListManager store("/opt/tolmar7/bin/tool");
    EXPECT_TRUE(FileSystem::GetPathInfo(folders.profileFolder()).IsDirectory());
    // The per-user folders are only ever read, never made.
    EXPECT_FALSE(FileSystem::GetPathInfo(folders.userAppData()).IsDirectory());
}

TEST(StoreSetUp, LeavesAnExistingFolderAndItsProfilesAlone)
{
    TestFolders folders;
    WriteFileBytes(folders.profileFolder() + "/Office.ini", "[Tolmar]\r\nRegNode=Tolmar7\r\n");
    TSysSchemeListManager store("/opt/tool");
    EXPECT_EQ(ReadFileBytes(folders.profileFolder() + "/Office.ini"), "[Tolmar]\r\nRegNode=Tolmar7\r\n");
}

TEST(StoreSetUp, PathsJoinWithExactlyOneSeparator)
{
    TestFolders folders;
    TSysSchemeListManager store("/opt/tool");
    EXPECT_EQ(store.AddScheme("Office", "MAIN", "A", "", "P", ""), folders.profileFolder() + "/Office.ini");
    store.GetDirectoryConfigurationListExt("");
    EXPECT_EQ(store.ConfigurationList()->FieldByName("FILENAME").AsString(),
              folders.profileFolder() + "/Office.ini");
}

TEST(StoreSetUp, SecondConstructorCreatesNothing)
{
    TestFolders folders;
    const std::string missing = folders.root() + "/nowhere/profiles";
    TSysSchemeListManager store("/opt/tool", missing);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(folders.commonAppData()));
    store.GetDirectoryConfigurationListExt("");
    EXPECT_EQ(store.ConfigurationList()->RecordCount(), 0);
}

TEST(StoreSetUp, CatalogueHasItsSevenColumnsBeforeTheFirstListing)
{
    TestFolders folders;
    TSysSchemeListManager store("/opt/tool");
    MemTable &table = *store.ConfigurationList();
    ASSERT_EQ(table.FieldCount(), 7);
    const char *names[] = {"FILENAME", "RegNode", "ServAddr", "EventEvAddr", "EventPort", "SchemeName",
                           "SchemeNameDisplay"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(table.Fields(i).FieldName(), names[i]);
        EXPECT_EQ(table.Fields(i).Size(), 3000);
    }
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST(StoreSetUp, AFolderThatCannotBeMadeIsSilentAndSavesThenFail)
{
    TestFolders folders;
    // A plain file where the product folder should be.
    WriteFileBytes(folders.commonAppData() + "/Tolmar7", "not a folder");
    TSysSchemeListManager store("/opt/tool");
    store.GetDirectoryConfigurationListExt("");
    EXPECT_EQ(store.ConfigurationList()->RecordCount(), 0);
    EXPECT_EQ(store.SetActiveScheme("Office.ini"), -1);
    EXPECT_THROW(store.AddScheme("Office", "MAIN", "A", "", "P", ""), EIniFileException);
}
