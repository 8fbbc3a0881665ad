#include <gtest/gtest.h>

#include "platform/TextCase.h"

#include <string>

namespace {

struct UpperCase {
    const char *what;
    std::string text;
    std::string expected;
};

// Letters that fold, their neighbours that must not, and letters outside the
// folded ranges that must stay as they are.
const UpperCase kLetters[] = {
    {"ASCII small letters", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"ASCII around the letters", "@[`{~09 _.-", "@[`{~09 _.-"},
    {"ASCII capitals stay", "CONFIG.INI", "CONFIG.INI"},
    {"Latin-1 small letters", "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ",
     "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
    // U+00F7 minus 0x20 would be U+00D7, the multiplication sign.
    {"division sign is no letter", "÷", "÷"},
    // U+00FF's capital lies outside Latin-1; minus 0x20 it would become ß.
    {"y with diaeresis stays", "ÿ", "ÿ"},
    {"sharp s and micro sign stay", "ßµ", "ßµ"},
    {"Latin-1 capitals stay", "ÀÉÖØÞ×", "ÀÉÖØÞ×"},
    {"Cyrillic small letters", "абвгдежзийклмнопрстуфхцчшщъыьэюя",
     "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {"Cyrillic letters with marks", "ѐёђѓєѕіїјљњћќѝўџ", "ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ"},
    {"yo", "ёлка", "ЁЛКА"},
    {"Cyrillic capitals stay", "ЀЁЏАЯ", "ЀЁЏАЯ"},
    // U+0461 follows the folded block; U+0491 lies further on.
    {"Cyrillic beyond the block stays", "ѡґ", "ѡґ"},
    {"mixed name", "Профиль local Ёлка.ini", "ПРОФИЛЬ LOCAL ЁЛКА.INI"},
    {"three- and four-byte characters stay", "€ࠀ😀", "€ࠀ😀"},
    {"empty", "", ""},
};

TEST(TextCaseUpper, FoldsLettersOfTheThreeRanges)
{
    for (const auto &c : kLetters)
        EXPECT_EQ(TextCase::Upper(c.text), c.expected) << c.what;
}

// Broken UTF-8 is passed through byte for byte; only real ASCII letters
// around it fold.
const UpperCase kInvalid[] = {
    {"lead byte at the end", "a\xC3", "A\xC3"},
    {"lead byte before ASCII", "\xC3z", "\xC3Z"},
    {"Cyrillic lead byte at the end", "\xD0", "\xD0"},
    {"lone continuation bytes", "\x80\xBF\xB0", "\x80\xBF\xB0"},
    {"overlong 'a'", "\xC1\xA1", "\xC1\xA1"},
    {"overlong NUL", "\xC0\x80", "\xC0\x80"},
    {"bytes never used", "\xFE\xFF", "\xFE\xFF"},
    {"cut three-byte sequence", "\xE0\xA0", "\xE0\xA0"},
    {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    {"five-byte form", "\xF8\x88\x80\x80\x80", "\xF8\x88\x80\x80\x80"},
    {"lead byte before a letter", "\xC3\xC3\xA0", "\xC3\xC3\x80"},
    {"NUL inside", std::string("a\0b", 3), std::string("A\0B", 3)},
};

TEST(TextCaseUpper, PassesInvalidBytesThrough)
{
    for (const auto &c : kInvalid)
        EXPECT_EQ(TextCase::Upper(c.text), c.expected) << c.what;
}

// Every text of one or two bytes: no crash (the sanitizers watch), the length
// stays (EqualsNoCase relies on it), and folding twice changes nothing more.
TEST(TextCaseUpper, KeepsLengthOfEveryShortText)
{
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string text(1, static_cast<char>(first));
            if (second >= 0)
                text.push_back(static_cast<char>(second));
            const std::string upper = TextCase::Upper(text);
            ASSERT_EQ(upper.size(), text.size()) << first << " " << second;
            ASSERT_EQ(TextCase::Upper(upper), upper) << first << " " << second;
        }
    }
}

struct PairCase {
    const char *a;
    const char *b;
    int order;   // sign of CompareNoCase(a, b)
};

const PairCase kPairs[] = {
    {"config.ini", "CONFIG.INI", 0},
    {"Config.Ini", "cONFIG.iNI", 0},
    {"", "", 0},
    {"ё", "Ё", 0},
    {"ѐ", "Ѐ", 0},
    {"é", "É", 0},
    {"профиль", "ПРОФИЛЬ", 0},
    {"a", "B", -1},
    {"B", "a", 1},
    {"", "a", -1},
    {"a", "ab", -1},
    {"A.INI", "a2.ini", -1},
    // Folded capitals order before "_", which lies above "Z" but below "a".
    {"b", "_", -1},
    {"é", "f", 1},
    {"z", "а", -1},          // Latin before Cyrillic
    {"а", "Б", -1},
    {"Я", "б", 1},
    {"ё", "е", -1},          // U+0401 before U+0415
    {"а", "a", 1},           // Cyrillic а is no Latin a
    {"÷", "×", 1},
    {"ÿ", "ß", 1},
    {"straße", "STRASSE", 1},      // ß has no capital here
    {"\xC3", "\xC3", 0},
    {"\xC3", "\xC4", -1},
};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TextCaseCompare, OrdersByFoldedCodePoints)
{
    for (const auto &c : kPairs) {
        SCOPED_TRACE(std::string(c.a) + " <> " + c.b);
        EXPECT_EQ(Sign(TextCase::CompareNoCase(c.a, c.b)), c.order);
        EXPECT_EQ(Sign(TextCase::CompareNoCase(c.b, c.a)), -c.order);
        EXPECT_EQ(TextCase::EqualsNoCase(c.a, c.b), c.order == 0);
        EXPECT_EQ(TextCase::EqualsNoCase(c.b, c.a), c.order == 0);
    }
}

TEST(TextCaseCompare, SeesBytesAfterNul)
{
    const std::string a("x\0a", 3);
    const std::string b("X\0A", 3);
    const std::string c("x\0c", 3);
    EXPECT_TRUE(TextCase::EqualsNoCase(a, b));
    EXPECT_FALSE(TextCase::EqualsNoCase(a, c));
    EXPECT_LT(TextCase::CompareNoCase(a, c), 0);
}

struct SuffixCase {
    const char *text;
    const char *suffix;
    bool expected;
};

const SuffixCase kSuffixes[] = {
    {"Profile.INI", ".ini", true},
    {"profile.ini", ".INI", true},
    {"a.Ini", ".iNi", true},
    {".ini", ".ini", true},
    {"ini", ".ini", false},
    {"x.ini.bak", ".ini", false},
    {"x.inf", ".ini", false},
    {"xini", ".ini", false},
    {"ПРОФИЛЬ.ТХТ", ".тхт", true},
    {"профиль.тхт", ".ТХТ", true},
    {"файл.ini", "л.INI", true},
    {"anything", "", true},
    {"", "", true},
    {"", ".ini", false},
};

TEST(TextCaseEndsWith, IgnoresCase)
{
    for (const auto &c : kSuffixes)
        EXPECT_EQ(TextCase::EndsWithNoCase(c.text, c.suffix), c.expected)
            << "\"" << c.text << "\" ends in \"" << c.suffix << "\"";
}

} // namespace
