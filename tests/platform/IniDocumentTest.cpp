#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "platform/IniDocument.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string kDefault = "<default>";

struct ReadCase {
    const char *name;
    std::string bytes;
    const char *section;
    const char *key;
    std::string expected;
};

TEST(IniDocumentRead, Cases)
{
    const ReadCase cases[] = {
        {"plain", "[Tolmar]\r\nRegNode=Tolmar7\r\n", "Tolmar", "RegNode", "Tolmar7"},
        {"names without regard to case", "[tolmar]\r\nREGNODE=x\r\n", "TOLMAR", "RegNode", "x"},
        {"Cyrillic names without regard to case", "[Прочее]\r\nКлюч=з\r\n", "ПРОЧЕЕ", "ключ", "з"},
        {"blanks around the value", "[A]\r\nk = \t v w \t\r\n", "A", "k", "v w"},
        {"blanks around the key and in the header", "[  A  ]\r\n   k   =x\r\n", "A", "k", "x"},
        {"blanks around the names asked for", "[A]\r\nk=x\r\n", " A ", " k ", "x"},
        {"double quotes", "[A]\r\nk=\"  a  \"\r\n", "A", "k", "  a  "},
        {"single quotes", "[A]\r\nk='a'\r\n", "A", "k", "a"},
        {"quotes outside blanks", "[A]\r\nk=  \"a\"  \r\n", "A", "k", "a"},
        {"only one pair of quotes", "[A]\r\nk=\"'a'\"\r\n", "A", "k", "'a'"},
        {"empty quotes", "[A]\r\nk=\"\"\r\n", "A", "k", ""},
        {"quotes that do not match", "[A]\r\nk=\"a'\r\n", "A", "k", "\"a'"},
        {"a lone quote", "[A]\r\nk=\"\r\n", "A", "k", "\""},
        {"quotes inside", "[A]\r\nk=a \"b\" c\r\n", "A", "k", "a \"b\" c"},
        {"empty value is no default", "[A]\r\nk=\r\n", "A", "k", ""},
        {"\"=\" in the value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"key name with a blank inside", "[A]\r\nmy key = v\r\n", "A", "my key", "v"},
        {"missing key", "[A]\r\nk=1\r\n", "A", "j", kDefault},
        {"missing section", "[A]\r\nk=1\r\n", "B", "k", kDefault},
        {"key of another section", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", "A", "j", kDefault},
        {"first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "k", "1"},
        {"second section is not searched", "[A]\r\nk=1\r\n[a]\r\nj=3\r\n", "A", "j", kDefault},
        {"first of two keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"comment", "[A]\r\n;k=1\r\n", "A", "k", kDefault},
        {"indented comment", "[A]\r\n  ;k=1\r\nk=2\r\n", "A", "k", "2"},
        {"keys before the first section", "k=1\r\n[A]\r\nj=2\r\n", "A", "k", kDefault},
        {"keys before the first section are not the empty section", "k=1\r\n[A]\r\n", "", "k", kDefault},
        {"empty section name", "k=1\r\n[]\r\nk=2\r\n", "", "k", "2"},
        {"text after the header", "[A] ; about A\r\nk=1\r\n", "A", "k", "1"},
        // Without its "]" a header names what follows the "[", as Windows reads it.
        {"header without \"]\"", "[B\r\nk=1\r\n", "B", "k", "1"},
        {"header without \"]\", blanks around the name", "[ B \t\r\nk=1\r\n", "b", "k", "1"},
        {"header without \"]\" ends the section before", "[A]\r\n[B\r\nk=1\r\n", "A", "k", kDefault},
        {"header without \"]\": the rest of the line is the name", "[B ; x\r\nk=1\r\n", "B ; x", "k", "1"},
        {"header without \"]\": not its first word", "[B x\r\nk=1\r\n", "B", "k", kDefault},
        {"header without \"]\" holding \"=\"", "[A]\r\n[k=1\r\nj=2\r\n", "k=1", "j", "2"},
        {"\"[\" alone is the empty section", "k=1\r\n[\r\nk=2\r\n", "", "k", "2"},
        {"header without \"]\" ended by a lone CR", "[B\rk=1", "B", "k", "1"},
        {"line without \"=\" is no key", "[A]\r\nk\r\nk=2\r\n", "A", "k", "2"},
        {"line with an empty name is no key", "[A]\r\n=1\r\n", "A", "", kDefault},
        {"empty document", "", "A", "k", kDefault},
        {"LF line ends", "[A]\nk=1\nj=2\n", "A", "j", "2"},
        // A lone CR ends a line, as Windows reads it, in any mix with LF and CR LF.
        {"CR line ends", "[A]\rk=1\rj=2\r", "A", "j", "2"},
        {"a lone CR ends a value", "[A]\r\nk=1\rj=2\r\n", "A", "k", "1"},
        {"the key after a lone CR", "[A]\r\nk=1\rj=2\r\n", "A", "j", "2"},
        {"mixed line ends", "[A]\nk=1\r\nj=2\rm=3", "A", "m", "3"},
        {"LF CR is two line ends", "[A]\n\rk=1\n\r", "A", "k", "1"},
        {"CR CR LF is two line ends", "[A]\r\r\nk=1", "A", "k", "1"},
        {"a lone CR before a header", "[A]\rk=1\r[B]\rk=2", "B", "k", "2"},
        {"last line without a line end", "[A]\r\nk=1", "A", "k", "1"},
        {"last line ends in CR only", "[A]\r\nk=1\r", "A", "k", "1"},
        {"Windows-1251 with CR line ends", "[\xCF]\rk=\xC0\r", "П", "k", "А"},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]\r\nk=ж\r\n", "A", "k", "ж"},
        {"UTF-8 mark, broken byte", "\xEF\xBB\xBF[A]\r\nk=a\xFFz\r\n", "A", "k", "a\xEF\xBF\xBDz"},
        {"Windows-1251", "[\xCF\xF0\xEE\xF7\xE5\xE5]\r\n\xCA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n",
         "прочее", "ключ", "значение"},
        {"UTF-16 LE", Utf16File(u"[Прочее]\r\nКлюч=значение\r\n", false), "Прочее", "Ключ", "значение"},
        {"UTF-16 BE", Utf16File(u"[Прочее]\nКлюч=значение", true), "Прочее", "Ключ", "значение"},
        // U+010A and U+0D0A hold 0x0A bytes: the line must not break there.
        {"UTF-16 LE letters with 0x0A bytes", Utf16File(u"[A]\r\nk=\u010A\u0D0A\r\n", false), "A", "k",
         "\u010A\u0D0A"},
        {"UTF-16 BE letters with 0x0A bytes", Utf16File(u"[A]\r\nk=\u0A05\u010A\r\nj=1\r\n", true), "A", "j",
         "1"},
        {"UTF-16 surrogate pair", Utf16File(u"[A]\r\nk=\U0001F600\r\n", false), "A", "k", "\U0001F600"},
        {"UTF-16 LE CR line ends", Utf16File(u"[A]\rk=1\rj=2", false), "A", "j", "2"},
        {"UTF-16 BE mixed line ends", Utf16File(u"[A]\nk=1\r\nj=2\rm=3", true), "A", "m", "3"},
        // U+010D and U+0D0D hold 0x0D bytes: no lone CR there.
        {"UTF-16 LE letters with 0x0D bytes", Utf16File(u"[A]\rk=\u010D\u0D0D\rj=1", false), "A", "k",
         "\u010D\u0D0D"},
        {"UTF-16 BE letters with 0x0D bytes", Utf16File(u"[A]\rk=\u0D05\u050D\rj=1", true), "A", "k",
         "\u0D05\u050D"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const IniDocument doc = IniDocument::FromBytes(c.bytes);
        EXPECT_EQ(doc.ReadString(c.section, c.key, kDefault), c.expected);
    }
}

TEST(IniDocumentRead, ValuesAreCutAfter2047Characters)
{
    struct LimitCase {
        const char *name;
        std::string value;
        std::string expected;
    };
    const std::string emoji = "\U0001F600";
    auto repeat = [](std::string_view piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    const LimitCase cases[] = {
        {"ASCII", std::string(5000, 'x'), std::string(2047, 'x')},
        {"exactly 2047", std::string(2047, 'x'), std::string(2047, 'x')},
        {"two-byte letters", repeat("ж", 5000), repeat("ж", 2047)},
        {"four-byte character last", std::string(2046, 'x') + emoji + "yz", std::string(2046, 'x') + emoji},
        {"quotes dropped before the cut", "\"" + std::string(5000, 'x') + "\"", std::string(2047, 'x')},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const IniDocument doc = IniDocument::FromBytes("[A]\r\nk=" + c.value + "\r\n");
        EXPECT_EQ(doc.ReadString("A", "k", ""), c.expected);
    }
}

TEST(IniDocumentRead, SectionListsKeyNamesInFileOrder)
{
    const IniDocument doc = IniDocument::FromBytes(
        "Orphan=0\r\n"
        "[A]\r\n"
        "  b = 1\r\n"
        ";c=2\r\n"
        "d\r\n"
        "a=3\r\n"
        "B=4\r\n"
        "\r\n"
        "[Empty]\r\n"
        "; nothing here\r\n"
        "[a]\r\n"
        "e=5\r\n");
    EXPECT_EQ(doc.ReadSection("a"), (std::vector<std::string>{"b", "a", "B"}));
    EXPECT_TRUE(doc.ReadSection("Empty").empty());
    EXPECT_TRUE(doc.ReadSection("Missing").empty());
    EXPECT_TRUE(IniDocument().ReadSection("A").empty());
}

TEST(IniDocumentBytes, UntouchedDocumentGivesBackItsBytes)
{
    const std::string inputs[] = {
        "",
        "[A]\r\nk=1\r\n",
        "[A]\nk=1\r\nj=2",
        "[A]\r\nk=1\r",
        "\r\n\r\n",
        "\xEF\xBB\xBF[A]\r\nk=a\xFF\xC0\r\n",
        "\xEF\xBB\xBF",
        "[\xCF\xF0]\r\n\x98=\xC0\r\n",
        Utf16File(u"[A]\r\nk=\u010A\u0D0A\U0001F600\r\n", false),
        Utf16File(u"[A]\nk=\xD800", true),
        Utf16File(u"[A]\r\n", false) + "x",   // an odd byte at the end
        "\r\r\n\n\r",
        "[A]\rk=1\n\r\nj",
        "[A\r",
        Utf16File(u"[A]\rk=\u010D\n\r", true),
    };
    for (const std::string &bytes : inputs) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(IniDocument::FromBytes(bytes).ToBytes(), bytes);
    }
}

TEST(IniDocumentBytes, EncodingIsDetectedAndKept)
{
    EXPECT_EQ(IniDocument().Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(IniDocument::FromBytes("").Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(IniDocument::FromBytes("\xEF\xBB\xBF").Encoding(), TextEncoding::Utf8Bom);
    EXPECT_EQ(IniDocument::FromBytes(Utf16File(u"[A]", false)).Encoding(), TextEncoding::Utf16LE);
    EXPECT_EQ(IniDocument::FromBytes(Utf16File(u"[A]", true)).Encoding(), TextEncoding::Utf16BE);
    EXPECT_EQ(IniDocument::FromBytes("[\xCF\xF0]").Encoding(), TextEncoding::Windows1251);
}

struct WriteCase {
    const char *name;
    std::string before;
    const char *section;
    const char *key;
    const char *value;
    std::string after;
};

TEST(IniDocumentWrite, Cases)
{
    const WriteCase cases[] = {
        {"new document", "", "Tolmar", "RegNode", "Tolmar7", "[Tolmar]\r\nRegNode=Tolmar7\r\n"},
        {"replace in place", "; c\r\n[A]\r\nk=1\r\nj=2\r\n", "A", "k", "new", "; c\r\n[A]\r\nk=new\r\nj=2\r\n"},
        {"replace keeps the key's spelling", "[A]\r\n  RegNode = old  \r\n", "a", "REGNODE", "x",
         "[A]\r\nRegNode=x\r\n"},
        {"replace keeps the line's own end", "[A]\r\nk=1\nj=2\r\n", "A", "k", "x", "[A]\r\nk=x\nj=2\r\n"},
        {"replace the last line without a line end", "[A]\r\nk=1", "A", "k", "x", "[A]\r\nk=x"},
        {"replace only the first of two keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "K", "x", "[A]\r\nk=x\r\nK=2\r\n"},
        {"replace in the first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "x",
         "[A]\r\nk=x\r\n[a]\r\nk=2\r\n"},
        {"new key before the next section", "[A]\r\nk=1\r\n[B]\r\nm=2\r\n", "A", "j", "x",
         "[A]\r\nk=1\r\nj=x\r\n[B]\r\nm=2\r\n"},
        {"new key before trailing blanks and comments", "[A]\r\nk=1\r\n\r\n; about B\r\n[B]\r\n", "A", "j", "x",
         "[A]\r\nk=1\r\nj=x\r\n\r\n; about B\r\n[B]\r\n"},
        {"new key in the first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "j", "x",
         "[A]\r\nk=1\r\nj=x\r\n[a]\r\nk=2\r\n"},
        {"new key in a section without keys", "[A]\r\n\r\n[B]\r\n", "A", "j", "x", "[A]\r\nj=x\r\n\r\n[B]\r\n"},
        {"keys before the first section are not in it", "k=1\r\n[A]\r\n", "A", "k", "x",
         "k=1\r\n[A]\r\nk=x\r\n"},
        {"new section at the end", "[A]\r\nk=1\r\n\r\n", "B", "m", "x", "[A]\r\nk=1\r\n\r\n[B]\r\nm=x\r\n"},
        {"new section after a last line without a line end", "[A]\r\nk=1", "B", "m", "x",
         "[A]\r\nk=1\r\n[B]\r\nm=x\r\n"},
        {"new key after a last line without a line end", "[A]\r\nk=1", "A", "j", "x", "[A]\r\nk=1\r\nj=x\r\n"},
        // A lone CR at the end is the last line's end: the line keeps it.
        {"last line ends in CR only", "[A]\r\nk=1\r", "A", "j", "x", "[A]\r\nk=1\rj=x\r\n"},
        {"LF file", "[A]\nk=1\n", "A", "j", "x", "[A]\nk=1\nj=x\n"},
        {"CR file", "[A]\rk=1\r", "A", "j", "x", "[A]\rk=1\rj=x\r"},
        {"CR file, new section after a last line without a line end", "[A]\rk=1", "B", "m", "x",
         "[A]\rk=1\r[B]\rm=x\r"},
        {"first line's end counts", "[A]\nk=1\r\n", "B", "m", "x", "[A]\nk=1\r\n[B]\nm=x\n"},
        {"first line's end counts, a lone CR", "[A]\rk=1\r\nj=2\n", "A", "m", "x", "[A]\rk=1\r\nj=2\nm=x\r"},
        {"replace keeps a lone CR", "[A]\r\nk=1\rj=2\n", "A", "k", "x", "[A]\r\nk=x\rj=2\n"},
        {"header without \"]\" takes the new key", "[A\r\nk=1\r\n", "a", "j", "x", "[A\r\nk=1\r\nj=x\r\n"},
        {"header without \"]\", replace", "[A\r\nk=1", "A", "k", "x", "[A\r\nk=x"},
        {"header without \"]\" as the last line", "k=1\r\n[A", "A", "k", "x", "k=1\r\n[A\r\nk=x\r\n"},
        {"one line without a line end gets CR LF", "[A]", "A", "k", "x", "[A]\r\nk=x\r\n"},
        {"empty value", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
        {"value as given", "[A]\r\n", "A", "k", " 'q' ", "[A]\r\nk= 'q' \r\n"},
        {"blanks around the names dropped", "", " B ", " m ", "x", "[B]\r\nm=x\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[A]\r\n", "A", "k", "ж", "\xEF\xBB\xBF[A]\r\nk=ж\r\n"},
        {"broken bytes of other lines kept", "\xEF\xBB\xBF[A]\r\nbad=\xFF\r\nk=1\r\n", "A", "k", "x",
         "\xEF\xBB\xBF[A]\r\nbad=\xFF\r\nk=x\r\n"},
        {"Windows-1251", "; \xCF\xF0\r\n[A]\r\nk=1\r\nj=\xC0\r\n", "A", "k", "Жж",
         "; \xCF\xF0\r\n[A]\r\nk=\xC6\xE6\r\nj=\xC0\r\n"},
        {"Windows-1251 new section", "[\xCF]\nk=\xC0", "Б", "m", "ё漢", "[\xCF]\nk=\xC0\n[\xC1]\nm=\xB8?\n"},
        {"UTF-16 LE", Utf16File(u"[A]\r\nt=\u010A\u0D0A\r\nk=1\r\n", false), "A", "k", "Ж",
         Utf16File(u"[A]\r\nt=\u010A\u0D0A\r\nk=Ж\r\n", false)},
        // The odd byte becomes a whole code unit, so that the lines after it stay in step.
        {"UTF-16 odd byte at the end", Utf16File(u"[A]\r\nk=1", false) + "x", "A", "j", "2",
         Utf16File(u"[A]\r\nk=1x\r\nj=2\r\n", false)},
        {"UTF-16 BE new section", Utf16File(u"[A]\nk=1", true), "Б", "m", "\U0001F600",
         Utf16File(u"[A]\nk=1\n[Б]\nm=\U0001F600\n", true)},
        {"UTF-16 LE CR file", Utf16File(u"[A]\rk=1", false), "A", "j", "2", Utf16File(u"[A]\rk=1\rj=2\r", false)},
        // Made whole, the odd byte renames a header without "]" that was read
        // as "A\uFFFD": the key goes below a header of that name.
        {"UTF-16 odd byte in a header without \"]\"", Utf16File(u"[A", true) + "\x41", "A\uFFFD", "k", "x",
         Utf16File(u"[A\u4100\r\n[A\uFFFD]\r\nk=x\r\n", true)},
        // The odd byte makes a CR: that ends the line, and no other line end is added.
        {"UTF-16 odd byte that makes a CR", Utf16File(u"[A]\r\nk=1", false) + "\r", "A", "j", "2",
         Utf16File(u"[A]\r\nk=1\rj=2\r\n", false)},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::FromBytes(c.before);
        doc.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(doc.ToBytes(), c.after);
    }
}

TEST(IniDocumentWrite, ReadsBackWhatTheBytesHold)
{
    IniDocument doc = IniDocument::FromBytes("[A]\r\nk=\xC0\r\n");   // Windows-1251
    doc.WriteString("A", "k", "Ж漢");
    doc.WriteString("B", "m", " \"quoted\" ");
    // What a later reader of the file sees, "?" for the letter the code page lacks.
    const IniDocument reread = IniDocument::FromBytes(doc.ToBytes());
    EXPECT_EQ(reread.ReadString("A", "k", ""), "Ж?");
    EXPECT_EQ(doc.ReadString("A", "k", ""), "Ж?");
    EXPECT_EQ(doc.ReadString("B", "m", ""), "quoted");
    EXPECT_EQ(doc.ReadSection("B"), std::vector<std::string>{"m"});
}

TEST(IniDocumentWrite, SeveralEditsKeepEachOther)
{
    IniDocument doc = IniDocument::FromBytes("[A]\nk=1");
    doc.WriteString("A", "j", "2");
    doc.WriteString("B", "m", "3");
    doc.WriteString("A", "k", "4");
    doc.WriteString("A", "i", "5");
    doc.WriteString("b", "M", "6");
    EXPECT_EQ(doc.ToBytes(), "[A]\nk=4\nj=2\ni=5\n[B]\nm=6\n");
    EXPECT_EQ(doc.ReadSection("A"), (std::vector<std::string>{"k", "j", "i"}));
}

TEST(IniDocumentWrite, RefusesWhatCouldPlantOtherKeys)
{
    struct Refused {
        const char *name;
        std::string section;
        std::string key;
        std::string value;
    };
    const Refused cases[] = {
        {"value with CR LF", "A", "k", "x\r\n[Evil]\r\nk=1"},
        {"value with LF", "A", "k", "x\nj=1"},
        {"value with CR", "A", "k", "x\rj=1"},
        {"value with NUL", "A", "k", "x\0y"s},
        {"key with LF", "A", "k\nj", "x"},
        {"key with CR", "A", "k\r", "x"},
        {"key with NUL", "A", "k\0"s, "x"},
        {"key with \"=\"", "A", "k=j", "x"},
        {"empty key", "A", "", "x"},
        {"blank key", "A", " \t ", "x"},
        {"section with LF", "A\n[B", "k", "x"},
        {"section with CR", "A\r", "k", "x"},
        {"section with NUL", "A\0"s, "k", "x"},
        {"section with \"]\"", "A]k=x", "k", "x"},
    };
    const std::string before = "[A]\r\nk=1\r\n";
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::FromBytes(before);
        EXPECT_THROW(doc.WriteString(c.section, c.key, c.value), std::invalid_argument);
        EXPECT_EQ(doc.ToBytes(), before);
    }
}

// A file of many short lines costs table in proportion to its bytes, not a
// record per line: a megabyte of line ends is one record.
TEST(IniDocumentMemory, TableGrowsWithTheBytesReadNotWithTheLines)
{
    constexpr std::size_t kSize = std::size_t(1) << 20;   // what a read takes at most
    auto fill = [](std::string_view head, std::string_view piece) {
        std::string bytes(head);
        while (bytes.size() + piece.size() <= kSize)
            bytes += piece;
        return bytes;
    };
    struct MemoryCase {
        const char *name;
        std::string bytes;
        std::size_t keys;        // of section "s"
        bool oneRun;             // no header or key: the table stays at its few records
    };
    const MemoryCase cases[] = {
        {"LF", std::string(kSize, '\n'), 0, true},
        {"CR", std::string(kSize, '\r'), 0, true},
        {"CR LF", fill("", "\r\n"), 0, true},
        {"mixed line ends", fill("", "\r\n\n\r"), 0, true},
        {"comments", fill("", ";\n"), 0, true},
        {"UTF-16 line ends", Utf16File(std::u16string(kSize / 2 - 1, u'\n'), false), 0, true},
        {"keys", fill("[s]\n", "a=\n"), (kSize - 4) / 3, false},
        {"keys and blank lines", fill("[s]\n", "a=\n\n"), (kSize - 4) / 4, false},
        {"headers", fill("", "[\n"), 0, false},
        // The most records a byte can make: a header and a blank line in three bytes.
        {"headers and blank lines", fill("", "[\n\n"), 0, false},
        {"headers, the last without a line end", fill("[", "\r\r["), 0, false},
    };
    for (const MemoryCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.bytes.size(), kSize);
        const IniDocument doc = IniDocument::FromBytes(c.bytes);
        const std::size_t bound = IniDocument::kTableBytesPerByte * c.bytes.size()
            + IniDocument::kSpareRecords * IniDocument::kRecordBytes;
        EXPECT_LE(doc.TableBytes(), bound);
        if (c.oneRun) {
            EXPECT_LE(doc.TableBytes(), IniDocument::kSpareRecords * IniDocument::kRecordBytes);
        }
        EXPECT_EQ(doc.ReadSection("s").size(), c.keys);
        EXPECT_EQ(doc.ToBytes(), c.bytes);
    }
}

} // namespace
