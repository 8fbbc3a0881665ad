#include <gtest/gtest.h>

#include "platform/ShellFolders.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Sets or clears one environment variable and puts the old value back when
// it goes out of scope.
class EnvVar {
public:
    explicit EnvVar(const char *name) : name_(name)
    {
        if (const char *value = std::getenv(name))
            saved_ = value;
    }
    ~EnvVar()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

    // nullptr clears the variable.
    void set(const char *value) const
    {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> saved_;
};

// Drops the test seam again even when a test fails half-way.
struct TestRootReset {
    ~TestRootReset() { ShellFolders::SetTestRoot({}); }
};

class ShellFoldersTest : public ::testing::Test {
protected:
    EnvVar home_{"HOME"};
    EnvVar dataHome_{"XDG_DATA_HOME"};
    EnvVar configHome_{"XDG_CONFIG_HOME"};
    TestRootReset resetRoot_;
};

struct PerUserCase {
    const char *what;
    const char *home;
    const char *dataHome;     // nullptr: not set
    const char *configHome;
    const char *expectedData;
    const char *expectedConfig;
};

const PerUserCase kPerUser[] = {
    {"defaults below home", "/home/u", nullptr, nullptr,
     "/home/u/.local/share", "/home/u/.config"},
    {"absolute variables", "/home/u", "/srv/data", "/srv/conf", "/srv/data", "/srv/conf"},
    {"each variable on its own", "/home/u", "/srv/data", nullptr,
     "/srv/data", "/home/u/.config"},
    {"the other one on its own", "/home/u", nullptr, "/srv/conf",
     "/home/u/.local/share", "/srv/conf"},
    {"trailing separators dropped", "/home/u", "/srv/data/", "/srv/conf//",
     "/srv/data", "/srv/conf"},
    {"empty variables ignored", "/home/u", "", "", "/home/u/.local/share", "/home/u/.config"},
    {"relative variables ignored", "/home/u", "srv/data", "./conf",
     "/home/u/.local/share", "/home/u/.config"},
    {"home with trailing separator", "/home/u/", nullptr, nullptr,
     "/home/u/.local/share", "/home/u/.config"},
    {"home is the root", "/", nullptr, nullptr, "/.local/share", "/.config"},
    {"non-ASCII folders", "/home/Пользователь", "/srv/Данные", nullptr,
     "/srv/Данные", "/home/Пользователь/.config"},
};

TEST_F(ShellFoldersTest, PerUserFoldersFollowTheEnvironment)
{
    for (const auto &c : kPerUser) {
        SCOPED_TRACE(c.what);
        home_.set(c.home);
        dataHome_.set(c.dataHome);
        configHome_.set(c.configHome);
        EXPECT_EQ(ShellFolders::UserAppData(), c.expectedData);
        EXPECT_EQ(ShellFolders::UserConfig(), c.expectedConfig);
    }
}

TEST_F(ShellFoldersTest, EveryCallReadsTheEnvironmentAfresh)
{
    home_.set("/home/first");
    dataHome_.set(nullptr);
    configHome_.set(nullptr);
    EXPECT_EQ(ShellFolders::UserAppData(), "/home/first/.local/share");
    EXPECT_EQ(ShellFolders::UserConfig(), "/home/first/.config");

    home_.set("/home/second");
    EXPECT_EQ(ShellFolders::UserAppData(), "/home/second/.local/share");
    EXPECT_EQ(ShellFolders::UserConfig(), "/home/second/.config");

    dataHome_.set("/srv/data");
    configHome_.set("/srv/conf");
    EXPECT_EQ(ShellFolders::UserAppData(), "/srv/data");
    EXPECT_EQ(ShellFolders::UserConfig(), "/srv/conf");

    dataHome_.set(nullptr);
    configHome_.set(nullptr);
    EXPECT_EQ(ShellFolders::UserAppData(), "/home/second/.local/share");
    EXPECT_EQ(ShellFolders::UserConfig(), "/home/second/.config");
}

// Without HOME (a service, a bare sudo) the account's home folder is used.
TEST_F(ShellFoldersTest, WithoutHomeTheAccountsFolderIsUsed)
{
    const passwd *pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_dir || *pw->pw_dir != '/')
        GTEST_SKIP() << "this account has no home folder";
    std::string home = pw->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home == "/")
        home.clear();

    for (const char *value : {static_cast<const char *>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        home_.set(value);
        dataHome_.set(nullptr);
        configHome_.set(nullptr);
        EXPECT_EQ(ShellFolders::UserAppData(), home + "/.local/share");
        EXPECT_EQ(ShellFolders::UserConfig(), home + "/.config");
    }
}

TEST_F(ShellFoldersTest, CommonFolderIsAbsoluteAndIgnoresTheUsersEnvironment)
{
    home_.set("/home/u");
    const std::string common = ShellFolders::CommonAppData();
    ASSERT_FALSE(common.empty());
    EXPECT_EQ(common.front(), '/');
    if (common != "/") {
        EXPECT_NE(common.back(), '/');
    }

    home_.set("/home/other");
    dataHome_.set("/srv/data");
    configHome_.set("/srv/conf");
    EXPECT_EQ(ShellFolders::CommonAppData(), common);
}

struct TestRootCase {
    const char *what;
    const char *suffix;   // appended to the temporary folder when set
};

const TestRootCase kTestRoots[] = {
    {"plain root", ""},
    {"root with trailing separator", "/"},
};

TEST_F(ShellFoldersTest, TestRootRedirectsAllThreeFoldersAndEmptyRestores)
{
    home_.set("/home/u");
    dataHome_.set("/srv/data");
    configHome_.set(nullptr);
    const std::string realCommon = ShellFolders::CommonAppData();

    for (const auto &c : kTestRoots) {
        SCOPED_TRACE(c.what);
        const TempDir root;
        ShellFolders::SetTestRoot(root.path() + c.suffix);
        EXPECT_EQ(ShellFolders::UserAppData(), root / "user-data");
        EXPECT_EQ(ShellFolders::CommonAppData(), root / "common-data");
        EXPECT_EQ(ShellFolders::UserConfig(), root / "config");

        // While the seam is set, the environment plays no part.
        home_.set("/home/other");
        dataHome_.set(nullptr);
        configHome_.set("/srv/conf");
        EXPECT_EQ(ShellFolders::UserAppData(), root / "user-data");
        EXPECT_EQ(ShellFolders::UserConfig(), root / "config");

        ShellFolders::SetTestRoot("");
        EXPECT_EQ(ShellFolders::UserAppData(), "/home/other/.local/share");
        EXPECT_EQ(ShellFolders::UserConfig(), "/srv/conf");
        EXPECT_EQ(ShellFolders::CommonAppData(), realCommon);

        home_.set("/home/u");
        dataHome_.set("/srv/data");
        configHome_.set(nullptr);
    }
}

// The helpers other tests rely on must point where the seam does.
TEST_F(ShellFoldersTest, TestFoldersHelperUsesTheSeam)
{
    const std::string realCommon = ShellFolders::CommonAppData();
    {
        const TestFolders folders;
        EXPECT_EQ(ShellFolders::UserAppData(), folders.userAppData());
        EXPECT_EQ(ShellFolders::CommonAppData(), folders.commonAppData());
        EXPECT_EQ(folders.registryFile(), ShellFolders::UserConfig() + "/Tolmar7/registry.reg");
    }
    EXPECT_EQ(ShellFolders::CommonAppData(), realCommon);
}

} // namespace
