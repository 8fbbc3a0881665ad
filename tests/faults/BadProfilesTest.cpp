// Profile files that no editor of ours would write, connection names at and
// past what a file name can hold, and values far longer than a read returns.
// For each: the listing shows what the file says (or passes it over), a save
// in place keeps what it does not change, and nothing outside the profile
// folder is written.

#include "faults/FaultFixture.h"

#include "platform/IniFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

using namespace std::string_literals;

namespace {

using Row = std::vector<std::string>;

std::string Fixture(const std::string &name)
{
    return ReadFileBytes(FixturePath(name));
}

std::string Repeat(const std::string &piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A profile with a 400 KB value and a 400 KB line that is no key, both in the
// section that a listing reads: large, but within what a read takes.
std::string HugeProfile()
{
    return "[Tolmar]\r\nRegNode=Tolmar7\r\n" + std::string(400 << 10, '#') + "\r\nServAddr=" + std::string(400 << 10, 'x')
        + "\r\nEventEvAddr=ev\r\nEventPort=1\r\nSchemeName=S\r\n[Keep]\r\nMarker=kept\r\n";
}

// 64 KB of bytes from a fixed seed: no profile at all.
std::string Garbage()
{
    std::mt19937 random(42);
    std::string bytes(64 << 10, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

struct ContentCase {
    const char *name;         // the profile's file name without ".ini"
    std::string bytes;
    Row row;                  // the catalogue row without FILENAME; empty: not listed
    // A key outside [Tolmar] that reads the same before and after a save; no
    // section: none that can be read.
    std::string section, key, value;
    std::string kept;         // bytes that a save in place must leave as they are
};

std::vector<ContentCase> ContentCases()
{
    const std::string wideKeep = TextCodec::Encode("[Прочее]\r\nКлюч=значение\r\n", TextEncoding::Utf16LE);
    return {
        {"nul-bytes", Fixture("bad-input/nul-bytes.ini"),
         {"Tolmar7", "srv\0hidden"s, "ev", "1", "S", "S - nul-bytes"},
         "Keep", "Marker", "kept", "\0\0\0garbage\r\n[Keep]\r\nMarker=kept\r\n"s},
        // One stray byte: the whole file is read as Windows-1251.
        {"invalid-utf8", Fixture("bad-input/invalid-utf8.ini"),
         {"Tolmar7", "СЃРµСЂРІРµСЂ", "", "1", "РЎРҐР•РњРђ", "РЎРҐР•РњРђ - invalid-utf8"},
         "Keep", "Marker", "keptя", "[Keep]\r\nMarker=kept\xFF\r\n"},
        // Without a byte-order mark UTF-16 is not recognised (nor is it by
        // Windows): the file is no profile, and a save adds the section anew
        // after everything it holds.
        {"utf16le-no-bom", Fixture("bad-input/utf16le-no-bom.ini"), {}, "", "", "", Fixture("bad-input/utf16le-no-bom.ini")},
        {"utf16be-no-bom", Fixture("bad-input/utf16be-no-bom.ini"), {}, "", "", "", Fixture("bad-input/utf16be-no-bom.ini")},
        {"utf16le-bom", Fixture("ini/utf16le-bom.ini"), {"Толмар 7", "", "", "", "", ""},
         "Прочее", "Ключ", "значение", wideKeep},
        // CR LF, LF and a lone CR each end a line, as on Windows: all five keys
        // read, and each line that a save replaces keeps its own line end.
        {"mixed-line-ends", Fixture("bad-input/mixed-line-ends.ini"),
         {"Tolmar7", "srv", "ev", "1", "S", "S - mixed-line-ends"}, "Keep", "Marker", "kept",
         "[Tolmar]\r\nRegNode=Tolmar7\nServAddr=new-srv\r\nEventEvAddr=new-ev\rEventPort=7\nSchemeName=NEW\r\n"
         "[Keep]\nMarker=kept"},
        // The first section and the first key of a name count.
        {"duplicates", Fixture("bad-input/duplicates.ini"), {"Tolmar7", "first", "ev", "", "", ""},
         "Keep", "Marker", "kept",
         "servaddr=second\r\n"
         "EventEvAddr=new-ev\r\nEventPort=7\r\nSchemeName=NEW\r\n"
         "[TOLMAR]\r\nEventPort=in the second copy\r\n[tolmar]\r\nSchemeName=third\r\n"
         "[Keep]\r\nMarker=kept\r\n[Keep]\r\nMarker=second\r\n"},
        {"huge", HugeProfile(), {"Tolmar7", std::string(2047, 'x'), "ev", "1", "S", "S - huge"},
         "Keep", "Marker", "kept", std::string(400 << 10, '#') + "\r\n"},
        {"garbage", Garbage(), {}, "", "", "", Garbage()},
    };
}

using BadProfilesTest = FaultStoreTest;

} // namespace

TEST_F(BadProfilesTest, ContentsAreReadAsTheySayAndSavesKeepWhatTheyDoNotChange)
{
    const std::string other = Profile("Other.ini", ProfileText("o", "", "", "SO"));
    for (const ContentCase &c : ContentCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".ini";
        const std::string path = Profile(file, c.bytes);
        const FolderSnapshot rest(folders.profileFolder(), {file});
        const FolderSnapshot outside = Outside();
        const Row otherRow{other, "Tolmar7", "o", "", "", "SO", "SO - Other"};

        auto store = NewStore();
        store->GetDirectoryConfigurationListExt("");
        auto rows = Rows(*store);
        ASSERT_EQ(rows.size(), c.row.empty() ? 1u : 2u);
        if (!c.row.empty()) {
            Row expected{path};
            expected.insert(expected.end(), c.row.begin(), c.row.end());
            const Row &row = rows[0][0] == path ? rows[0] : rows[1];
            EXPECT_EQ(row, expected);
        }
        if (!c.section.empty()) {
            EXPECT_EQ(IniFile(path).ReadString(c.section, c.key, ""), c.value);
        }

        EXPECT_EQ(store->AddScheme(c.name, "NEW", "new-srv", "new-ev", "7", path), path);
        const std::string after = ReadFileBytes(path);
        EXPECT_NE(after.find(c.kept), std::string::npos) << "a save lost bytes it had no business with";
        store->GetDirectoryConfigurationListExt("");
        rows = Rows(*store);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][0] == path ? rows[0] : rows[1],
                  (Row{path, "Tolmar7", "new-srv", "new-ev", "7", "NEW", "NEW - " + std::string(c.name)}));
        if (!c.section.empty()) {
            EXPECT_EQ(IniFile(path).ReadString(c.section, c.key, ""), c.value);
        }
        EXPECT_EQ(TextCodec::Detect(after), TextCodec::Detect(c.bytes)) << "a save changed the encoding";

        EXPECT_TRUE(FolderSnapshot::Same(rest, FolderSnapshot(folders.profileFolder(), {file})));
        EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
        std::filesystem::remove(path);
    }
}

TEST_F(BadProfilesTest, ValuesLongerThanAReadReturnsAreStoredWhole)
{
    const std::string ascii(5000, 'a');
    const std::string cyrillic = Repeat("ж", 5000);
    const std::string quoted = "\"" + std::string(5000, 'q') + "\"";
    auto store = NewStore();
    const std::string path = store->AddScheme("Long", cyrillic, ascii, quoted, "1", "");
    EXPECT_EQ(ReadFileBytes(path), ProfileText(ascii, quoted, "1", cyrillic));
    store->GetDirectoryConfigurationListExt("");
    EXPECT_EQ(Rows(*store), (std::vector<Row>{{path, "Tolmar7", std::string(2047, 'a'), std::string(2047, 'q'), "1",
                                               Repeat("ж", 2047), Repeat("ж", 2047) + " - Long"}}));
    ASSERT_EQ(store->SetActiveScheme("Long.ini"), 0);
    int code = 1;
    EXPECT_EQ(store->GetActiveSchemeName(code), Repeat("ж", 2047));
    EXPECT_EQ(code, 0);
    // A save in place of what was read back cut short keeps the cut value:
    // the editor shows and saves what a read returns.
    store->AddScheme("Long", Repeat("ж", 2047), std::string(2047, 'a'), "", "1", path);
    EXPECT_EQ(ReadFileBytes(path), ProfileText(std::string(2047, 'a'), "", "1", Repeat("ж", 2047)));
}

TEST_F(BadProfilesTest, ConnectionNamesAreFileNamesUpToTheLengthAFileNameHolds)
{
    const std::string longest(255 - 4, 'n');
    const std::string cyrillic = Repeat("ж", 125);   // 250 bytes and ".ini"
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {longest, true},
        {longest + "n", false},
        {cyrillic, true},
        {cyrillic + "ж", false},
        {" leading", true},
        {"trailing ", true},
        {"  both  ", true},
        {"Офис №1 «Север»", true},
        {"quote\"and'apostrophe", true},
        {"a/b", false},
        {"../up", false},
        {"..", false},
        {".", false},
        {"", false},
        {"back\\slash", false},
        {"tab\there", false},
        {"nul\0byte"s, false},
        {"line\nbreak", false},
        {"escape\x1B", false},
        {"delete\x7F", false},
        {"next line\xC2\x85", false},   // U+0085, a C1 control
    };
    Profile("Keep.ini", ProfileText("k", "", "", "SK"));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        const FolderSnapshot before(folders.profileFolder());
        const FolderSnapshot outside = Outside();
        auto store = NewStore();
        if (!c.accepted) {
            try {
                store->AddScheme(c.name, "S", "A", "", "", "");
                ADD_FAILURE() << "accepted";
            } catch (const std::invalid_argument &e) {
                EXPECT_NE(std::string(e.what()).find("Название соединения"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(FolderSnapshot::Same(before, FolderSnapshot(folders.profileFolder())));
            EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
            continue;
        }
        const std::string file = c.name + ".ini";
        const std::string path = InProfiles(file);
        ASSERT_EQ(store->AddScheme(c.name, "S", "A", "", "", ""), path);
        EXPECT_EQ(ReadFileBytes(path), ProfileText("A", "", "", "S"));
        store->GetDirectoryConfigurationListExt("");
        const auto rows = Rows(*store);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ((rows[0][0] == path ? rows[0] : rows[1])[6], "S - " + c.name);
        ASSERT_EQ(store->SetActiveScheme(file), 0);
        int code = 1;
        EXPECT_EQ(store->GetActiveScheme(code), path);
        EXPECT_EQ(code, 0);
        // Renamed away and back: the name holds as the old and the new one.
        const std::string moved = store->AddScheme("Moved", "S", "B", "", "", path);
        EXPECT_EQ(store->AddScheme(c.name, "S", "C", "", "", moved), path);
        std::vector<std::string> names{file, "Keep.ini"};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FolderEntries(folders.profileFolder()), names);
        EXPECT_TRUE(FolderSnapshot::Same(outside, Outside()));
        std::filesystem::remove(path);
    }
}
