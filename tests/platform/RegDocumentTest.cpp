#include <gtest/gtest.h>

#include "platform/RegDocument.h"
#include "support/TempDir.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

using namespace std::string_literals;
using Kind = RegDocument::ValueKind;

static std::ostream &operator<<(std::ostream &out, Kind kind)
{
    return out << (kind == Kind::Missing ? "Missing" : kind == Kind::String ? "String" : "Other");
}

namespace {

const std::string kHead = "Windows Registry Editor Version 5.00\n\n";
const std::string kKey = "HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7";
const std::string kKeyLine = "[" + kKey + "]\n";

// A file holding our key with `body` as its lines.
std::string OurKey(const std::string &body)
{
    return kHead + kKeyLine + body;
}

std::string ReplaceOnce(std::string text, const std::string &from, const std::string &to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string ToCrLf(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

// Reading: what each kind of line means, and that parsing alone never changes a byte.
TEST(RegDocumentRead, ReadsValuesAndKeepsTheTextAsItWas)
{
    const struct {
        const char *what;
        std::string text;
        std::string key, name;
        Kind kind;
        std::string value;
    } cases[] = {
        {"escaped backslash, quote and Cyrillic", OurKey(R"("Path"="C:\\Мои \"файлы\"\\")" "\n"),
         kKey, "Path", Kind::String, R"(C:\Мои "файлы"\)"},
        {"escaped name", OurKey(R"("a\"b\\c"="x")" "\n"), kKey, R"(a"b\c)", Kind::String, "x"},
        {"a backslash before another letter stays", OurKey(R"("p"="C:\new\table")" "\n"),
         kKey, "p", Kind::String, R"(C:\new\table)"},
        {"key name in other letter case", kHead + "[hkey_current_user\\software\\tolmar\\tolmar7]\n\"v\"=\"x\"\n",
         kKey, "v", Kind::String, "x"},
        {"Cyrillic value name in other letter case", OurKey("\"Путь\"=\"x\"\n"), kKey, "ПУТЬ", Kind::String, "x"},
        {"dword", OurKey("\"Flags\"=dword:00000001\n"), kKey, "flags", Kind::Other, ""},
        {"hex over two lines", OurKey("\"Blob\"=hex:01,02,\\\n  03,04\n\"After\"=\"x\"\n"),
         kKey, "Blob", Kind::Other, ""},
        {"value after hex over two lines", OurKey("\"Blob\"=hex:01,02,\\\n  03,04\n\"After\"=\"x\"\n"),
         kKey, "After", Kind::String, "x"},
        {"expandable text", OurKey("\"Home\"=hex(2):25,00,48,00,00,00\n"), kKey, "Home", Kind::Other, ""},
        {"value marked for deletion", OurKey("\"Gone\"=-\n"), kKey, "Gone", Kind::Other, ""},
        {"default value", OurKey("@=\"default\"\n"), kKey, "", Kind::String, "default"},
        {"blanks around the equals sign", OurKey("\"a\" =  \"b\"  \n"), kKey, "a", Kind::String, "b"},
        {"text after the closing quote", OurKey("\"a\"=\"b\"c\n"), kKey, "a", Kind::Other, ""},
        {"empty data", OurKey("\"a\"=\n"), kKey, "a", Kind::Other, ""},
        {"first block of a key given twice",
         OurKey("\"v\"=\"1\"\n\n") + kKeyLine + "\"v\"=\"2\"\n\"w\"=\"3\"\n", kKey, "v", Kind::String, "1"},
        {"value only in the second block of a key",
         OurKey("\"v\"=\"1\"\n\n") + kKeyLine + "\"w\"=\"3\"\n", kKey, "w", Kind::Missing, ""},
        {"first of two values of one name", OurKey("\"v\"=\"1\"\n\"V\"=\"2\"\n"), kKey, "v", Kind::String, "1"},
        {"value of a subkey", kHead + "[" + kKey + "\\Sub]\n\"v\"=\"x\"\n" + kKeyLine, kKey, "v", Kind::Missing, ""},
        {"value after a key deletion line",
         OurKey("\"a\"=\"1\"\n[-HKEY_CURRENT_USER\\SOFTWARE\\Gone]\n\"b\"=\"2\"\n"), kKey, "b", Kind::Missing, ""},
        {"value after an empty key line", OurKey("\"a\"=\"1\"\n[]\n\"b\"=\"2\"\n"), kKey, "b", Kind::Missing, ""},
        {"string cut short", OurKey("\"v\"=\"/var/li"), kKey, "v", Kind::Other, ""},
        {"name cut short", OurKey("\"v\"=\"1\"\n\"w"), kKey, "w", Kind::Missing, ""},
        {"value after a key line cut short",
         OurKey("\"a\"=\"1\"\n[HKEY_CURRENT_USER\\SOF\n\"b\"=\"2\"\n"), kKey, "b", Kind::Missing, ""},
        {"hex cut short at the end", OurKey("\"b\"=hex:01,\\"), kKey, "b", Kind::Other, ""},
        {"hex cut short does not swallow the next key",
         kHead + "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,\\\n" + kKeyLine + "\"v\"=\"x\"\n", kKey, "v", Kind::String, "x"},
        {"binary garbage", "\x7f" "ELF\0\xff\xfe[\r\x01\"v\"=\"x\"\n\x80\x81]\0\0"s, kKey, "v", Kind::Missing, ""},
        {"empty file", "", kKey, "v", Kind::Missing, ""},
        {"byte-order mark and CR LF",
         "\xEF\xBB\xBF" "Windows Registry Editor Version 5.00\r\n\r\n[" + kKey + "]\r\n\"v\"=\"x\"\r\n",
         kKey, "v", Kind::String, "x"},
        {"CR LF cut after the CR", OurKey("\"v\"=\"x\"\r"), kKey, "v", Kind::String, "x"},
        {"no key at all", kHead + "\"v\"=\"x\"\n", kKey, "v", Kind::Missing, ""},
    };
    for (const auto &c : cases) {
        const RegDocument doc = RegDocument::Parse(c.text);
        EXPECT_EQ(doc.Kind(c.key, c.name), c.kind) << c.what;
        EXPECT_EQ(doc.ReadString(c.key, c.name), c.value) << c.what;
        if (!c.text.empty()) {
            EXPECT_EQ(doc.ToText(), c.text) << c.what;
        }
    }
}

TEST(RegDocumentRead, EmptyFileReadsAsTheHeaderAndABlankLine)
{
    EXPECT_EQ(RegDocument().ToText(), kHead);
    EXPECT_EQ(RegDocument::Parse("").ToText(), kHead);
}

TEST(RegDocumentRead, KeysAndTheKeysTheyImply)
{
    const std::string text = kHead + "; [HKEY_CURRENT_USER\\SOFTWARE\\InComment]\n"
        + "[-HKEY_CURRENT_USER\\SOFTWARE\\Deleted]\n"
        + "[hkey_current_user\\software\\tolmar\\tolmar7\\Sub]\n";
    const struct {
        const char *key;
        bool has;
    } cases[] = {
        {"HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7\\SUB", true},
        // A key below one implies it, as in the registry itself.
        {"HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7", true},
        {"HKEY_CURRENT_USER\\SOFTWARE", true},
        {"HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR", false},   // a prefix, not a parent
        {"HKEY_CURRENT_USER\\SOFTWARE\\InComment", false},
        {"HKEY_CURRENT_USER\\SOFTWARE\\Deleted", false},
        {"-HKEY_CURRENT_USER\\SOFTWARE\\Deleted", false},
    };
    const RegDocument doc = RegDocument::Parse(text);
    for (const auto &c : cases)
        EXPECT_EQ(doc.HasKey(c.key), c.has) << c.key;
}

TEST(RegDocumentRead, FixtureWithOtherKeys)
{
    const std::string text = ReadFileBytes(FixturePath("registry/other-keys.reg"));
    ASSERT_FALSE(text.empty());
    const RegDocument doc = RegDocument::Parse(text);
    EXPECT_EQ(doc.ToText(), text);
    EXPECT_EQ(doc.ReadString(kKey, "Tolmar7ActiveConfiguration"), "/var/lib/Tolmar7/Tolmar7Connections/Old.ini");
    EXPECT_EQ(doc.Kind(kKey, "Flags"), Kind::Other);
    EXPECT_EQ(doc.Kind(kKey, "Blob"), Kind::Other);
    EXPECT_EQ(doc.ReadString(kKey + "\\Layout", ""), R"(C:\Program Files\"Quoted")");
    EXPECT_EQ(doc.Kind(kKey + "\\Layout", "Path"), Kind::Other);
    const std::string viewer = "HKEY_CURRENT_USER\\SOFTWARE\\Other Maker\\Viewer";
    EXPECT_EQ(doc.ReadString(viewer, "theme"), "Тёмная");
    EXPECT_EQ(doc.Kind(viewer, "RecentFiles"), Kind::Other);
    EXPECT_EQ(doc.Kind(viewer, "Removed"), Kind::Other);
}

// Writing: where a value lands, and that every line not written stays byte for byte.
TEST(RegDocumentWrite, PlacesTheValueAndKeepsEveryOtherLine)
{
    const std::string garbage = "\x01\x02\xff\0x"s;
    const struct {
        const char *what;
        std::optional<std::string> before;   // none: a new document
        std::string name, value;
        std::string after;
    } cases[] = {
        {"new document", std::nullopt, "Tolmar7ActiveConfiguration", "/path",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n"
         "\"Tolmar7ActiveConfiguration\"=\"/path\"\n"},
        {"empty file", "", "Tolmar7ActiveConfiguration", "/path",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n"
         "\"Tolmar7ActiveConfiguration\"=\"/path\"\n"},
        {"replaced where it stands", OurKey("\"a\"=\"1\"\n\"n\"=\"old\"\n\"b\"=\"2\"\n"), "n", "v",
         OurKey("\"a\"=\"1\"\n\"n\"=\"v\"\n\"b\"=\"2\"\n")},
        {"the name keeps its spelling", OurKey("\"tolmar7activeconfiguration\"=\"/old\"\n"),
         "Tolmar7ActiveConfiguration", "/new", OurKey("\"tolmar7activeconfiguration\"=\"/new\"\n")},
        {"after the last value, before a comment and the next key",
         OurKey("\"a\"=\"1\"\n; note\n\n[HKEY_CURRENT_USER\\B]\n"), "n", "v",
         OurKey("\"a\"=\"1\"\n\"n\"=\"v\"\n; note\n\n[HKEY_CURRENT_USER\\B]\n")},
        {"right after a key without values", OurKey("\n[HKEY_CURRENT_USER\\B]\n"), "n", "v",
         OurKey("\"n\"=\"v\"\n\n[HKEY_CURRENT_USER\\B]\n")},
        {"after a value over several lines", OurKey("\"b\"=hex:01,\\\n  02,\\\n  03\n\n"), "n", "v",
         OurKey("\"b\"=hex:01,\\\n  02,\\\n  03\n\"n\"=\"v\"\n\n")},
        {"over a value of several lines", OurKey("\"b\"=hex:01,\\\n  02,\\\n  03\n\"c\"=\"1\"\n"), "B", "v",
         OurKey("\"b\"=\"v\"\n\"c\"=\"1\"\n")},
        {"over a dword", OurKey("\"d\"=dword:00000001\n"), "d", "v", OurKey("\"d\"=\"v\"\n")},
        {"over a string cut short", OurKey("\"n\"=\"/var/li"), "n", "v", OurKey("\"n\"=\"v\"\n")},
        {"before a key deletion line",
         OurKey("\"a\"=\"1\"\n[-HKEY_CURRENT_USER\\Gone]\n\"n\"=\"stray\"\n"), "n", "v",
         OurKey("\"a\"=\"1\"\n\"n\"=\"v\"\n[-HKEY_CURRENT_USER\\Gone]\n\"n\"=\"stray\"\n")},
        {"into the first block of a key given twice",
         OurKey("\"a\"=\"1\"\n\n") + kKeyLine + "\"n\"=\"old\"\n", "n", "v",
         OurKey("\"a\"=\"1\"\n\"n\"=\"v\"\n\n") + kKeyLine + "\"n\"=\"old\"\n"},
        {"new key after a blank line", kHead + "[HKEY_CURRENT_USER\\B]\n\"x\"=\"1\"\n", "n", "v",
         kHead + "[HKEY_CURRENT_USER\\B]\n\"x\"=\"1\"\n\n" + kKeyLine + "\"n\"=\"v\"\n"},
        {"new key after a last line without line end", kHead + "[HKEY_CURRENT_USER\\B]\n\"x\"=\"1\"", "n", "v",
         kHead + "[HKEY_CURRENT_USER\\B]\n\"x\"=\"1\"\n\n" + kKeyLine + "\"n\"=\"v\"\n"},
        {"new key after a key line cut short", kHead + "[HKEY_CURRENT_USER\\SOF", "n", "v",
         kHead + "[HKEY_CURRENT_USER\\SOF\n\n" + kKeyLine + "\"n\"=\"v\"\n"},
        {"new key after binary garbage", garbage, "n", "v", garbage + "\n\n" + kKeyLine + "\"n\"=\"v\"\n"},
        {"escapes", OurKey(""), "a\\\"b", R"(C:\Мои "файлы"\)",
         OurKey(R"("a\\\"b"="C:\\Мои \"файлы\"\\")" "\n")},
        {"default value", OurKey("\"a\"=\"1\"\n"), "", "v", OurKey("\"a\"=\"1\"\n@=\"v\"\n")},
        {"byte-order mark and CR LF: only the written line changes",
         "\xEF\xBB\xBF" + ToCrLf(OurKey("\"a\"=\"1\"\n\"n\"=\"old\"\n\"z\"=\"2\"\n")), "n", "v",
         "\xEF\xBB\xBF" + ToCrLf(OurKey("\"a\"=\"1\"\n")) + "\"n\"=\"v\"\n" + ToCrLf("\"z\"=\"2\"\n")},
        {"byte-order mark and CR LF: a new value",
         "\xEF\xBB\xBF" + ToCrLf(OurKey("\"a\"=\"1\"\n\n")), "n", "v",
         "\xEF\xBB\xBF" + ToCrLf(OurKey("\"a\"=\"1\"\n")) + "\"n\"=\"v\"\n\r\n"},
    };
    for (const auto &c : cases) {
        RegDocument doc = c.before ? RegDocument::Parse(*c.before) : RegDocument();
        doc.WriteString(kKey, c.name, c.value);
        EXPECT_EQ(doc.ToText(), c.after) << c.what;
        // What was written reads back, from the document and from its text.
        for (const RegDocument &d : {doc, RegDocument::Parse(doc.ToText())}) {
            EXPECT_EQ(d.Kind(kKey, c.name), Kind::String) << c.what;
            EXPECT_EQ(d.ReadString(kKey, c.name), c.value) << c.what;
        }
    }
}

TEST(RegDocumentWrite, FixtureWithOtherKeysChangesOnlyTheWrittenLines)
{
    const std::string fixture = ReadFileBytes(FixturePath("registry/other-keys.reg"));
    ASSERT_FALSE(fixture.empty());
    const struct {
        const char *name, *value;
        std::string from, to;   // the part of the file that changes
    } cases[] = {
        {"Tolmar7ActiveConfiguration", "/path",
         "\"Tolmar7ActiveConfiguration\"=\"/var/lib/Tolmar7/Tolmar7Connections/Old.ini\"\n",
         "\"Tolmar7ActiveConfiguration\"=\"/path\"\n"},
        {"Flags", "on", "\"Flags\"=dword:00000001\n", "\"Flags\"=\"on\"\n"},
        {"Blob", "x",
         "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n  17,18,19,1a\n",
         "\"Blob\"=\"x\"\n"},
        {"New", "v", "  17,18,19,1a\n", "  17,18,19,1a\n\"New\"=\"v\"\n"},
    };
    for (const auto &c : cases) {
        RegDocument doc = RegDocument::Parse(fixture);
        doc.WriteString(kKey, c.name, c.value);
        EXPECT_EQ(doc.ToText(), ReplaceOnce(fixture, c.from, c.to)) << c.name;
    }
}

TEST(RegDocumentWrite, CrLfFixtureChangesOnlyTheWrittenLine)
{
    const std::string fixture = "\xEF\xBB\xBF" + ToCrLf(ReadFileBytes(FixturePath("registry/other-keys.reg")));
    RegDocument doc = RegDocument::Parse(fixture);
    doc.WriteString(kKey, "Tolmar7ActiveConfiguration", "/path");
    EXPECT_EQ(doc.ToText(),
              ReplaceOnce(fixture, "\"Tolmar7ActiveConfiguration\"=\"/var/lib/Tolmar7/Tolmar7Connections/Old.ini\"\r\n",
                          "\"Tolmar7ActiveConfiguration\"=\"/path\"\n"));
}

TEST(RegDocumentWrite, RefusesWhatALineCannotHoldAndChangesNothing)
{
    const std::string text = OurKey("\"n\"=\"old\"\n");
    const struct {
        const char *what;
        std::string key, name, value;
    } cases[] = {
        {"LF in the value", kKey, "n", "a\nb"},
        {"CR in the value", kKey, "n", "a\rb"},
        {"CR LF at the end of the value", kKey, "n", "a\r\n"},
        {"NUL in the value", kKey, "n", "a\0b"s},
        {"LF in the name", kKey, "n\nx", "v"},
        {"CR in the name of a new value", kKey, "new\r", "v"},
        {"LF in the key", kKey + "\nX", "n", "v"},
        {"empty key", "", "n", "v"},
        {"key that reads as a deletion", "-" + kKey, "n", "v"},
    };
    for (const auto &c : cases) {
        RegDocument doc = RegDocument::Parse(text);
        EXPECT_THROW(doc.WriteString(c.key, c.name, c.value), std::invalid_argument) << c.what;
        EXPECT_EQ(doc.ToText(), text) << c.what;
    }
    for (const std::string &key : {""s, "-" + kKey, kKey + "\r"}) {
        RegDocument doc = RegDocument::Parse(text);
        EXPECT_THROW(doc.AddKey(key), std::invalid_argument) << key;
        EXPECT_EQ(doc.ToText(), text) << key;
    }
}

TEST(RegDocumentWrite, AddKeyAddsAMissingKeyOnce)
{
    RegDocument doc;
    doc.AddKey(kKey);
    doc.AddKey("hkey_current_user\\software\\tolmar\\tolmar7");
    EXPECT_EQ(doc.ToText(), kHead + kKeyLine);
    doc.AddKey("HKEY_CURRENT_USER\\Other");
    EXPECT_EQ(doc.ToText(), kHead + kKeyLine + "\n[HKEY_CURRENT_USER\\Other]\n");
    EXPECT_TRUE(doc.HasKey("HKEY_CURRENT_USER\\OTHER"));
}
