#include "StoreFixture.h"

#include <filesystem>

namespace {

const char *const kKey = "[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]";

void WriteRegistry(const TestFolders &folders, const std::string &pointerLine)
{
    WriteFileBytes(folders.registryFile(), std::string("Windows Registry Editor Version 5.00\n\n") + kKey + "\n"
                                               + pointerLine + "\n");
}

} // namespace

using ActivePointerTest = StoreTest;

TEST_F(ActivePointerTest, SetCreatesTheKeyAndStoresTheFullPath)
{
    const std::string config = Profile("Config.ini", ProfileText("A", "", "P", "MAIN"));
    EXPECT_EQ(store->SetActiveScheme("Config.ini"), 0);
    const std::string text = ReadFileBytes(folders.registryFile());
    EXPECT_NE(text.find(kKey), std::string::npos) << text;
    EXPECT_NE(text.find("\"Tolmar7ActiveConfiguration\"=\"" + config + "\""), std::string::npos) << text;
    EXPECT_EQ(Pointer(), config);
}

TEST_F(ActivePointerTest, SetKeepsEveryOtherKeyAndValueOfTheFile)
{
    const std::string fixture = ReadFileBytes(FixturePath("registry/pointer-among-others.reg"));
    WriteFileBytes(folders.registryFile(), fixture);
    const std::string config = Profile("Config.ini", ProfileText("A", "", "P", "MAIN"));
    ASSERT_EQ(store->SetActiveScheme("Config.ini"), 0);

    std::string expected = fixture;
    const std::string oldLine = "\"Tolmar7ActiveConfiguration\"=\"/old/Config.ini\"";
    expected.replace(expected.find(oldLine), oldLine.size(), "\"Tolmar7ActiveConfiguration\"=\"" + config + "\"");
    EXPECT_EQ(ReadFileBytes(folders.registryFile()), expected);
}

TEST_F(ActivePointerTest, SetRefusesWhatIsNotAProfileOfTheFolder)
{
    Profile("Config.ini", ProfileText("A", "", "P", "MAIN"));
    WriteRegistry(folders, "\"Tolmar7ActiveConfiguration\"=\"/keep/me.ini\"");
    const std::string before = ReadFileBytes(folders.registryFile());
    std::filesystem::create_directory(folders.profileFolder() + "/Folder.ini");
    for (const std::string &name : {std::string("Missing.ini"), std::string(""),
                                    folders.profileFolder() + "/Config.ini", std::string("../Tolmar7Connections/Config.ini"),
                                    std::string("Folder.ini"), std::string(".")}) {
        EXPECT_EQ(store->SetActiveScheme(name), -1) << name;
    }
    EXPECT_EQ(ReadFileBytes(folders.registryFile()), before);
}

TEST_F(ActivePointerTest, SetFindsAProfileWhoseNameDiffersInLetterCase)
{
    const std::string config = Profile("CONFIG.INI", ProfileText("A", "", "P", "MAIN"));
    EXPECT_EQ(store->SetActiveScheme("Config.ini"), 0);
    EXPECT_EQ(Pointer(), config);
}

TEST_F(ActivePointerTest, SetReportsAPointerThatCouldNotBeWritten)
{
    Profile("Config.ini", ProfileText("A", "", "P", "MAIN"));
    // A plain file where the registry's folder should be.
    WriteFileBytes(folders.root() + "/config/Tolmar7", "not a folder");
    EXPECT_EQ(store->SetActiveScheme("Config.ini"), -2);
}

TEST_F(ActivePointerTest, QueriesByTheStateOfThePointer)
{
    const std::string office = Profile("Office.ini", ProfileText("srv", "", "P", "MAIN"));
    const std::string bare = Profile("Bare.ini", "[Other]\r\nX=1\r\n");
    const std::string gone = folders.profileFolder() + "/Gone.ini";
    const std::string noScheme = Profile("NoScheme.ini", "[Tolmar]\r\nRegNode=Tolmar7\r\nSchemeName=\r\n");

    const struct {
        const char *state;
        std::string pointerLine;   // empty: no registry file at all
        std::string scheme, name, caption;
        int code;
    } cases[] = {
        {"no key", "", "", "", " - ", -1},
        {"key without value", "\"Other\"=\"x\"", "", "", " - ", -1},
        {"existing profile", "\"Tolmar7ActiveConfiguration\"=\"" + office + "\"", office, "MAIN", "MAIN - Office", 0},
        {"file without section", "\"Tolmar7ActiveConfiguration\"=\"" + bare + "\"", bare, "", " - Bare", 0},
        {"empty scheme name", "\"Tolmar7ActiveConfiguration\"=\"" + noScheme + "\"", noScheme, "", " - NoScheme", 0},
        {"deleted profile", "\"Tolmar7ActiveConfiguration\"=\"" + gone + "\"", gone, "", " - Gone", -1},
        // A value that is not text points nowhere, like no value at all.
        {"not a string", "\"Tolmar7ActiveConfiguration\"=dword:00000001", "", "", " - ", -1},
    };
    for (const auto &c : cases) {
        std::filesystem::remove(folders.registryFile());
        if (!c.pointerLine.empty())
            WriteRegistry(folders, c.pointerLine);
        int code = 99;
        EXPECT_EQ(store->GetActiveScheme(code), c.scheme) << c.state;
        EXPECT_EQ(code, c.code) << c.state;
        code = 99;
        EXPECT_EQ(store->GetActiveSchemeName(code), c.name) << c.state;
        EXPECT_EQ(code, c.code) << c.state;
        code = 99;
        EXPECT_EQ(store->GetActiveSchemeCaption(code), c.caption) << c.state;
        EXPECT_EQ(code, c.code) << c.state;
    }
}

TEST_F(ActivePointerTest, ParamNameMatchesKeysWithoutRegardToCase)
{
    const std::string office = Profile("Office.ini", "[TOLMAR]\r\nservaddr = \"srv:211\" \r\n");
    WriteRegistry(folders, "\"tolmar7activeconfiguration\"=\"" + office + "\"");
    int code = 99;
    EXPECT_EQ(store->GetActiveParamName("ServAddr", code), "srv:211");
    EXPECT_EQ(code, 0);
}

TEST_F(ActivePointerTest, TheStoredPathIsTrimmed)
{
    // Only a file name that ends in a blank brings one into the path; on
    // Windows that name is the profile without the blank.
    const std::string config = Profile("Config.ini", ProfileText("A", "", "P", "MAIN"));
    Profile("Config.ini ", ProfileText("A", "", "P", "MAIN"));
    ASSERT_EQ(store->SetActiveScheme("Config.ini "), 0);
    EXPECT_EQ(Pointer(), config);
}

TEST_F(ActivePointerTest, AnotherProcessChangingThePointerIsSeenAtOnce)
{
    const std::string a = Profile("A.ini", ProfileText("A", "", "P", "SA"));
    const std::string b = Profile("B.ini", ProfileText("B", "", "P", "SB"));
    ASSERT_EQ(store->SetActiveScheme("A.ini"), 0);
    WriteRegistry(folders, "\"Tolmar7ActiveConfiguration\"=\"" + b + "\"");
    int code = 0;
    EXPECT_EQ(store->GetActiveSchemeName(code), "SB");
}
