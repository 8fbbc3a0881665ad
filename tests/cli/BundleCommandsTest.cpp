// export, import, apply: bundles out of one folder and into another; apply
// idempotent, --check writing nothing, --prune, and a run that stops
// half-way telling what it changed.

#include "CliFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>

using ojson = nlohmann::ordered_json;

namespace {

class BundleCommandsTest : public CliTest {
protected:
    BundleCommandsTest() : other(root / "other"), bundle(root / "bundle.json")
    {
        std::filesystem::create_directory(other);
    }

    static std::string Bundle(const std::string &connections)
    {
        return R"({"format": "tolmar7-connections/1", "connections": [)" + connections + "]}";
    }
    static std::string Entry(const std::string &name, const std::string &scheme, const std::string &server,
                             const std::string &port = "")
    {
        return R"({"name": ")" + name + R"(", "scheme": ")" + scheme + R"(", "server": ")" + server
            + R"(", "event_port": ")" + port + R"("})";
    }
    CliResult Apply(const std::string &text, std::vector<std::string> options = {})
    {
        WriteFileBytes(bundle, text);
        options.insert(options.begin(), {"apply", bundle, "--json"});
        return Run(options);
    }

    std::string other;
    std::string bundle;
};

} // namespace

TEST_F(BundleCommandsTest, ExportGivesTheDocumentedBundleThatImportMakesIntoTheSameFiles)
{
    Profile("b", "SB", "b:211", "7000");
    Profile("A", StoredText("MAIN", "a:211", "", "ev"));
    CliResult result = Run({"export"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(ojson::parse(result.out), ojson::parse(R"({"format": "tolmar7-connections/1", "connections": [
        {"name": "A", "scheme": "MAIN", "server": "a:211", "event_address": "ev", "event_port": ""},
        {"name": "b", "scheme": "SB", "server": "b:211", "event_address": "", "event_port": "7000"}]})"));

    // Named ones in the order named (each once), into a file.
    ASSERT_TRUE(Exited(Run({"export", "b", "A", "b", "-o", bundle}), 0));
    const ojson named = ojson::parse(ReadFileBytes(bundle));
    ASSERT_EQ(named["connections"].size(), 2u);
    EXPECT_EQ(named["connections"][0]["name"], "b");
    EXPECT_EQ(named["connections"][1]["name"], "A");

    result = RunRaw({"--folder", other, "import", "-"}, Run({"export"}).out);
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "добавлено: A\nдобавлено: b\n");
    for (const char *name : {"A", "b"})
        EXPECT_EQ(ReadFileBytes(other + "/" + name + ".ini"), ReadFileBytes(PathOf(name)));

    // Again: what is there is skipped, or replaced whole when asked.
    WriteFileBytes(other + "/A.ini", StoredText("OLD", "old") + "Extra=1\r\n");
    result = RunRaw({"--folder", other, "import", bundle});
    EXPECT_EQ(result.out, "пропущено (уже есть): b\nпропущено (уже есть): A\n");
    result = RunRaw({"--folder", other, "import", bundle, "--replace"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "заменено: b\nзаменено: A\n");
    EXPECT_EQ(ReadFileBytes(other + "/A.ini"), ReadFileBytes(PathOf("A")));
}

TEST_F(BundleCommandsTest, ApplyChangesWhatDiffersOnceAndNothingTheSecondTime)
{
    Profile("Kept", StoredText("K", "k:1") + "Extra=keep\r\n");
    Profile("Same", "S", "s:1");
    Profile("Stray", "X", "x:1");
    const std::string text =
        Bundle(Entry("New", "N", "n:1") + "," + Entry("Kept", "K", "k:2", "9") + "," + Entry("Same", "S", "s:1"));

    // --check tells what a run would do and writes nothing.
    FolderSnapshot before = Snapshot();
    CliResult result = Apply(text, {"--check", "--prune"});
    ASSERT_TRUE(Exited(result, 0));
    const ojson planned = ojson::parse(result.out);
    EXPECT_EQ(planned, ojson::parse(R"({"changed": true, "added": ["New"], "updated": ["Kept"],
                                        "removed": ["Stray"]})"));
    EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));

    result = Apply(text, {"--prune"});
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(ojson::parse(result.out), planned);
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"Kept.ini", "New.ini", "Same.ini"}));
    // An edit in place: the key the bundle does not know stays.
    EXPECT_EQ(ReadFileBytes(PathOf("Kept")), StoredText("K", "k:2", "9") + "Extra=keep\r\n");

    before = Snapshot();
    const std::vector<std::vector<std::string>> again = {{"--prune"}, {}, {"--check"}};
    for (const std::vector<std::string> &options : again) {
        result = Apply(text, options);
        ASSERT_TRUE(Exited(result, 0));
        EXPECT_EQ(ojson::parse(result.out), ojson::parse(R"({"changed": false, "added": [], "updated": [],
                                                             "removed": []})"));
        EXPECT_TRUE(FolderSnapshot::Same(before, Snapshot()));
    }
    WriteFileBytes(bundle, text);
    EXPECT_EQ(Run({"apply", bundle}).out, "Изменений нет: папка уже такая, как в наборе.\n");
}

TEST_F(BundleCommandsTest, PruningTheActiveConnectionMovesThePointerAsADeleteDoes)
{
    Profile("A", "SA", "a");
    Profile("Z", "SZ", "z");
    SetPointer(PathOf("Z"));
    const CliResult result = Run({"apply", "-", "--prune"}, Bundle(Entry("B", "SB", "b")));
    ASSERT_TRUE(Exited(result, 0));
    EXPECT_EQ(result.out, "добавлено: B\nудалено: A\nудалено: Z\n");
    EXPECT_EQ(Pointer(), PathOf("B"));
}

TEST_F(BundleCommandsTest, AnApplyStoppedHalfWayTellsWhatItChanged)
{
    // A folder stands where the second connection's profile would go.
    std::filesystem::create_directory(PathOf("Blocked"));
    const CliResult result =
        Apply(Bundle(Entry("First", "F", "f") + "," + Entry("Blocked", "B", "b") + "," + Entry("Last", "L", "l")));
    EXPECT_TRUE(Exited(result, 1));
    EXPECT_EQ(ojson::parse(result.out), ojson::parse(R"({"changed": true, "added": ["First"], "updated": [],
                                                         "removed": []})"));
    EXPECT_NE(result.err.find("Не удалось сохранить соединение «Blocked»"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Набор применён не полностью"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(PathOf("First")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("Last")));
}
