#include <gtest/gtest.h>

#include "platform/TextCodec.h"

#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

const std::string kFffd = "\xEF\xBF\xBD";

struct DetectCase {
    const char *name;
    std::string bytes;
    TextEncoding expected;
};

TEST(TextCodecDetect, ByMarkThenByValidity)
{
    const DetectCase cases[] = {
        {"empty file", "", TextEncoding::Utf8},
        {"ASCII", "[Tolmar]\r\nRegNode=1\r\n", TextEncoding::Utf8},
        {"UTF-8 Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", TextEncoding::Utf8},
        {"largest code point", "\xF4\x8F\xBF\xBF", TextEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]", TextEncoding::Utf8Bom},
        {"UTF-8 mark over broken text", "\xEF\xBB\xBF\xCF\xF0", TextEncoding::Utf8Bom},
        {"UTF-16 LE mark", "\xFF\xFE[\0"s, TextEncoding::Utf16LE},
        {"UTF-16 BE mark", "\xFE\xFF\0["s, TextEncoding::Utf16BE},
        {"Windows-1251 Cyrillic", "\xCF\xF0\xE8\xE2\xE5\xF2", TextEncoding::Windows1251},
        {"overlong slash", "\xC0\xAF", TextEncoding::Windows1251},
        {"encoded surrogate", "\xED\xA0\x80", TextEncoding::Windows1251},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Windows1251},
        {"sequence cut at the end", "abc\xD0", TextEncoding::Windows1251},
        {"mark of UTF-8 cut short", "\xEF\xBB", TextEncoding::Windows1251},
    };
    for (const DetectCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextCodec::Detect(c.bytes), c.expected);
        if (c.expected == TextEncoding::Utf8 || c.expected == TextEncoding::Windows1251) {
            EXPECT_EQ(TextCodec::IsValidUtf8(c.bytes), c.expected == TextEncoding::Utf8);
        }
    }
}

TEST(TextCodecDetect, PreambleMatchesTheMarkThatDetectReads)
{
    for (const TextEncoding e : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        EXPECT_FALSE(TextCodec::Preamble(e).empty());
        EXPECT_EQ(TextCodec::Detect(std::string(TextCodec::Preamble(e)) + "x"), e);
    }
    EXPECT_TRUE(TextCodec::Preamble(TextEncoding::Utf8).empty());
    EXPECT_TRUE(TextCodec::Preamble(TextEncoding::Windows1251).empty());
}

struct DecodeCase {
    const char *name;
    TextEncoding encoding;
    std::string bytes;
    std::string text;
};

TEST(TextCodecDecode, EveryEncodingWithReplacementCharacters)
{
    const DecodeCase cases[] = {
        {"UTF-8 as is", TextEncoding::Utf8, "a\xD0\xB6z", "a\xD0\xB6z"},
        // One U+FFFD for each broken part, so that a line keeps its length in characters.
        {"UTF-8 lone continuation", TextEncoding::Utf8Bom, "a\x80z", "a" + kFffd + "z"},
        {"UTF-8 truncated three-byte form", TextEncoding::Utf8Bom, "a\xE2\x82z", "a" + kFffd + "z"},
        {"UTF-8 overlong form", TextEncoding::Utf8Bom, "\xC0\xAF", kFffd + kFffd},
        {"UTF-8 line end after a broken lead", TextEncoding::Utf8Bom, "\xD0\r\n", kFffd + "\r\n"},
        {"UTF-16 LE", TextEncoding::Utf16LE, "A\0\x36\x04\r\0\n\0"s, "A\xD0\xB6\r\n"},
        {"UTF-16 BE", TextEncoding::Utf16BE, "\0A\x04\x36"s, "A\xD0\xB6"},
        {"UTF-16 LE surrogate pair", TextEncoding::Utf16LE, "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"UTF-16 BE surrogate pair", TextEncoding::Utf16BE, "\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
        {"UTF-16 lone high surrogate before LF", TextEncoding::Utf16LE, "\x3D\xD8\n\0"s, kFffd + "\n"},
        {"UTF-16 lone low surrogate", TextEncoding::Utf16BE, "\xDE\x00\0A"s, kFffd + "A"},
        {"UTF-16 odd byte at the end", TextEncoding::Utf16LE, "A\0B"s, "A" + kFffd},
        {"UTF-16 0x0A bytes inside letters", TextEncoding::Utf16LE, "\x0A\x01\x0A\x0D"s,
         "\xC4\x8A\xE0\xB4\x8A"},
        {"Windows-1251 Cyrillic", TextEncoding::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"Windows-1251 yo and euro", TextEncoding::Windows1251, "\xA8\xB8\x88", "\xD0\x81\xD1\x91\xE2\x82\xAC"},
        {"Windows-1251 undefined byte", TextEncoding::Windows1251, "a\x98z", "a" + kFffd + "z"},
        {"Windows-1251 line ends", TextEncoding::Windows1251, "\xC0\r\n\xC1\n", "\xD0\x90\r\n\xD0\x91\n"},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextCodec::Decode(c.bytes, c.encoding), c.text);
    }
}

struct EncodeCase {
    const char *name;
    TextEncoding encoding;
    std::string text;
    std::string bytes;
};

TEST(TextCodecEncode, EveryEncoding)
{
    const EncodeCase cases[] = {
        {"UTF-8 as is", TextEncoding::Utf8, "a\xD0\xB6\xF0\x9F\x98\x80", "a\xD0\xB6\xF0\x9F\x98\x80"},
        // A broken sequence must not turn a UTF-8 file into one read as Windows-1251.
        {"UTF-8 broken input", TextEncoding::Utf8, "a\xFFz", "a" + kFffd + "z"},
        {"UTF-8 with mark, broken input", TextEncoding::Utf8Bom, "\xD0", kFffd},
        {"UTF-16 LE", TextEncoding::Utf16LE, "A\xD0\xB6\r\n", "A\0\x36\x04\r\0\n\0"s},
        {"UTF-16 BE", TextEncoding::Utf16BE, "A\xD0\xB6", "\0A\x04\x36"s},
        {"UTF-16 LE surrogate pair", TextEncoding::Utf16LE, "\xF0\x9F\x98\x80", "\x3D\xD8\x00\xDE"s},
        {"UTF-16 BE broken input", TextEncoding::Utf16BE, "\xFF", "\xFF\xFD"},
        {"Windows-1251 Cyrillic", TextEncoding::Windows1251, "\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},
        {"Windows-1251 yo and euro", TextEncoding::Windows1251, "\xD0\x81\xD1\x91\xE2\x82\xAC", "\xA8\xB8\x88"},
        // One "?" per character, however long its UTF-8 form.
        {"Windows-1251 missing letters", TextEncoding::Windows1251, "a\xE6\xBC\xA2\xF0\x9F\x98\x80z", "a??z"},
        {"Windows-1251 broken input", TextEncoding::Windows1251, "a\xFF\xD0", "a??"},
    };
    for (const EncodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextCodec::Encode(c.text, c.encoding), c.bytes);
    }
}

TEST(TextCodecEncode, RoundTripsEveryCyrillicLetterThroughEachEncoding)
{
    std::string text = "Tolmar \xD0\x81\xD1\x91 \xE2\x84\x96 ";
    for (char32_t c = 0x410; c <= 0x44F; ++c) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    for (const TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE,
                                 TextEncoding::Utf16BE, TextEncoding::Windows1251}) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(TextCodec::Decode(TextCodec::Encode(text, e), e), text);
    }
}

} // namespace
