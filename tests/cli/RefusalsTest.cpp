// What the command line refuses: a wrong command line (status 2) and input
// or a folder it cannot work with (status 1), each told on stderr, with
// nothing written anywhere.

#include "CliFixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RefusalsTest : public CliTest {
protected:
    RefusalsTest()
    {
        Profile("Office", "MAIN", "srv:211");
        SetPointer(PathOf("Office"));
    }

    // Runs `args` and checks the refusal: the status, the message, no
    // output, and nothing changed below the test's root.
    void ExpectRefused(const std::vector<std::string> &args, int status, const std::string &message,
                       const std::string &input = {}, bool unprivileged = false)
    {
        const FolderSnapshot before = Snapshot();
        const CliResult result = RunRaw(args, input, unprivileged);
        EXPECT_TRUE(Exited(result, status));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("tolmar7-connections: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));
    }
    std::vector<std::string> InFolder(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--folder", folder});
        return args;
    }
};

const char *const kUsage = "ошибка в командной строке";
const char *const kBadName = "Название соединения не может содержать символы «/» и «\\».";
const char *const kLineBreak = "не может содержать перевод строки";

} // namespace

TEST_F(RefusalsTest, AWrongCommandLineIsAUsageError)
{
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{}, kUsage},
        {{"frobnicate"}, kUsage},
        {{"list", "--bogus"}, kUsage},
        {{"list", "--json", "--names"}, kUsage},
        {{"show"}, kUsage},
        {{"show", "A", "B"}, kUsage},
        {{"add", "X", "--server", "s"}, kUsage},
        {{"edit", "Office"}, "Не задано, что изменить"},
        {{"activate"}, kUsage},
        {{"apply"}, kUsage},
        {{"--folder"}, kUsage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ExpectRefused(InFolder(c.args), 2, c.message);
    }
}

TEST_F(RefusalsTest, BadNamesAndValuesChangeNothing)
{
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"show", "../profiles/Office"}, kBadName},
        {{"show", "Nope"}, "Соединение «Nope» не найдено"},
        {{"add", "a/b", "--scheme", "S", "--server", "s"}, kBadName},
        {{"add", "..", "--scheme", "S", "--server", "s"}, "не может быть именем файла"},
        {{"add", "", "--scheme", "S", "--server", "s"}, "Название соединения не задано."},
        {{"add", "New", "--scheme", "S", "--server", "a\nSchemeName=EVIL"}, kLineBreak},
        {{"add", "New", "--scheme", "S", "--server", "s", "--event-port", "1\r"}, kLineBreak},
        {{"add", "New", "--scheme", "", "--server", "s"}, "не могут быть пустыми"},
        {{"edit", "Office", "--rename", "x/y"}, kBadName},
        {{"edit", "Office", "--scheme", "a\nb"}, kLineBreak},
        {{"edit", "Nope", "--scheme", "S"}, "Соединение «Nope» не найдено"},
        {{"delete", "Office", "../x"}, kBadName},
        {{"activate", "Nope"}, "Соединение «Nope» не найдено"},
        {{"export", "Office", "Nope", "-o", "OUT"}, "Соединение «Nope» не найдено"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = InFolder(c.args);
        if (args.back() == "OUT")
            args.back() = root / "out.json";
        ExpectRefused(args, 1, c.message);
    }
}

TEST_F(RefusalsTest, ABundleThatIsNotOneChangesNothing)
{
    const std::string good = R"("format": "tolmar7-connections/1")";
    const struct {
        const char *name;
        std::string text;
        const char *message;
    } cases[] = {
        {"not JSON", "format: tolmar7", "это не JSON"},
        {"empty", "", "это не JSON"},
        {"an array", "[]", "ожидается объект JSON"},
        {"no format", R"({"connections": []})", "это не набор соединений"},
        {"another format", R"({"format": "tolmar7-connections/2", "connections": []})", "это не набор соединений"},
        {"no connections", "{" + good + "}", "«connections» должно быть массивом"},
        {"an unknown field", "{" + good + R"(, "connections": [], "extra": 1})", "неизвестное поле «extra»"},
        {"a connection without a server",
         "{" + good + R"(, "connections": [{"name": "A", "scheme": "S"}]})", "нет поля «server»"},
        {"a misspelt field",
         "{" + good + R"(, "connections": [{"name": "A", "scheme": "S", "sever": "s"}]})", "неизвестное поле «sever»"},
        {"a port as a number",
         "{" + good + R"(, "connections": [{"name": "A", "scheme": "S", "server": "s", "event_port": 7000}]})",
         "должно быть строкой"},
        {"a name twice",
         "{" + good + R"(, "connections": [{"name": "A", "scheme": "S", "server": "s"},
                                          {"name": "A", "scheme": "T", "server": "t"}]})",
         "«A» встречается дважды"},
        // The second connection is bad: the first is not written either.
        {"a bad name after a good one",
         "{" + good + R"(, "connections": [{"name": "New", "scheme": "S", "server": "s"},
                                          {"name": "../x", "scheme": "S", "server": "s"}]})",
         kBadName},
        {"a value with a line break",
         "{" + good + R"(, "connections": [{"name": "New", "scheme": "S", "server": "s\r\nX=1"}]})", kLineBreak},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *command : {"import", "apply"})
            ExpectRefused(InFolder({command, "-"}), 1, c.message, c.text);
    }
    ExpectRefused(InFolder({"apply", root / "missing.json"}), 1, "Не удалось открыть «");
}

TEST_F(RefusalsTest, AFolderThatCannotBeUsedIsToldBeforeAnythingIsTried)
{
    const std::string missing = root / "missing";
    for (const char *command : {"list", "export"})
        ExpectRefused({"--folder", missing, command}, 1, "Папка профилей «" + missing + "» не найдена.");
    ExpectRefused({"--folder", PathOf("Office"), "list"}, 1, "не папка");
    ExpectRefused({"--folder", missing, "add", "A", "--scheme", "S", "--server", "s"}, 1, "не найдена");

    // As another user: a folder that user may not read, or not write.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const bool asNobody = ::geteuid() == 0;
    const std::vector<std::string> add = InFolder({"add", "A", "--scheme", "S", "--server", "s"});
    ExpectRefused(add, 1, "Нет прав на запись в папку профилей «" + folder + "»", {}, asNobody);
    ExpectRefused(InFolder({"apply", "-"}), 1, "Нет прав на запись",
                  R"({"format": "tolmar7-connections/1", "connections": []})", asNobody);
    // Reading is allowed there.
    EXPECT_TRUE(Exited(RunRaw(InFolder({"list", "--names"}), {}, asNobody), 0));
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ExpectRefused(InFolder({"list"}), 1, "Нет доступа к папке профилей «" + folder + "»", {}, asNobody);

    // Open to everybody without the sticky bit: anybody could replace a
    // profile there, so it is read but never written.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ExpectRefused(add, 1, "нельзя доверять");
    EXPECT_TRUE(Exited(RunRaw(InFolder({"list", "--names"})), 0));
    ::chmod(folder.c_str(), 01777);
}

TEST_F(RefusalsTest, HelpAndVersionSucceed)
{
    CliResult result = RunRaw({"--help"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out.rfind("Соединения Tolmar 7", 0), 0u);
    for (const char *command : {"list", "show", "active", "add", "edit", "delete", "activate", "export", "import",
                                "apply"})
        EXPECT_NE(result.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    result = RunRaw({"apply", "--help"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_NE(result.out.find("--prune"), std::string::npos);
    result = RunRaw({"--version"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out.rfind("tolmar7-connections 7.", 0), 0u) << result.out;
}
