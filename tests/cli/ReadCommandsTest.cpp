// list, show and active: what the window shows, in its order, for people and
// for scripts; nothing written.

#include "CliFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

using ojson = nlohmann::ordered_json;

namespace {

std::string UserName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : std::to_string(::geteuid());
}

class ReadCommandsTest : public CliTest {
protected:
    // Three connections in the order of their file names; "b" active. "Склад"
    // is wider in bytes than in characters.
    void ThreeProfiles()
    {
        Profile("b", "SB", "b:211", "7000");
        Profile("Склад", "СКЛАД", "sklad:211");
        Profile("A", "MAIN", "a:211");
        SetPointer(PathOf("b"));
    }
};

} // namespace

TEST_F(ReadCommandsTest, ListShowsTheWindowsOrderInAlignedColumnsAndMarksTheActiveOne)
{
    ThreeProfiles();
    // Not a profile for the window: no section "Tolmar".
    Profile("notes", "[Other]\r\nx=1\r\n");
    const FolderSnapshot before = Snapshot();
    const CliResult result = Run({"list"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "   СОЕДИНЕНИЕ  СХЕМА  СЕРВЕР\n"
                          "   A           MAIN   a:211\n"
                          "*  b           SB     b:211\n"
                          "   Склад       СКЛАД  sklad:211\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Run({"list", "--names"}).out, "A\nb\nСклад\n");
    EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));
}

TEST_F(ReadCommandsTest, ListJsonIsAnArrayOfConnectionsInTheDocumentedShape)
{
    ThreeProfiles();
    const CliResult result = Run({"list", "--json"});
    ASSERT_TRUE(Exited(result, 0));
    const ojson list = ojson::parse(result.out);
    ASSERT_EQ(list.size(), 3u);
    // Keys in this order, every value a text but "active".
    const ojson expected = {{"name", "b"},          {"file", PathOf("b")},    {"scheme", "SB"},
                            {"server", "b:211"},    {"event_address", ""},    {"event_port", "7000"},
                            {"reg_node", "Tolmar7"}, {"active", true},        {"owner", UserName()}};
    EXPECT_EQ(list[1], expected);
    EXPECT_EQ(list[0]["name"], "A");
    EXPECT_EQ(list[0]["active"], false);
    EXPECT_EQ(list[2]["name"], "Склад");
    // An empty folder is an empty array.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Run({"list", "--json"}).out, "[]\n");
}

TEST_F(ReadCommandsTest, ShowAndActiveGiveOneConnectionWithEveryValue)
{
    ThreeProfiles();
    // A profile with other keys and fewer of ours: its values as the file holds them.
    Profile("Odd", "[Tolmar]\r\nSchemeName=ODD\r\nServAddr=odd:1\r\nEventPort=9000\r\nX=1\r\n");
    CliResult result = Run({"show", "Odd"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "Название соединения:       Odd\n"
                          "Файл:                      " + PathOf("Odd") + "\n"
                          "Название схемы:            ODD\n"
                          "Адрес сервера приложений:  odd:1\n"
                          "Адрес сервера событий:\n"
                          "Порт сервера событий:      9000\n"
                          "RegNode:\n"
                          "Активное:                  нет\n"
                          "Владелец:                  " + UserName() + "\n");
    result = Run({"show", "b", "--json"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(ojson::parse(result.out)["active"], true);
    EXPECT_EQ(ojson::parse(Run({"list", "--json"}).out)[1], ojson::parse(result.out));

    result = Run({"active", "--json"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(ojson::parse(result.out)["name"], "b");
    EXPECT_NE(Run({"active"}).out.find("Название схемы:            SB\n"), std::string::npos);
}

TEST_F(ReadCommandsTest, ActiveFailsWhenThePointerNamesNoProfile)
{
    Profile("A", "MAIN", "a:211");
    const struct {
        const char *name;
        const char *pointer;   // nullptr: no pointer file at all
        const char *message;
    } cases[] = {
        {"no pointer file", nullptr, "Активное соединение не задано."},
        {"a profile that is gone", "gone", "Активное соединение указывает на «"},
        {"a folder", "folder", "Активное соединение указывает на «"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home);
        std::filesystem::create_directory(home);
        if (c.pointer)
            SetPointer(std::string(c.pointer) == "gone" ? PathOf("Gone") : folder);
        const CliResult result = Run({"active"});
        EXPECT_TRUE(Exited(result, 1));
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}
