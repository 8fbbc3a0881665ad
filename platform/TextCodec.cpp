#include "platform/TextCodec.h"

#include <cstddef>
#include <iconv.h>
#include <stdexcept>

namespace TextCodec {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence that starts at `i`, or 0 when
// it is ill-formed; `badLength` then receives how many bytes to skip: the
// longest start of a sequence that could still have been valid, at least one
// byte. One U+FFFD per such part, as Unicode recommends.
std::size_t SequenceAt(std::string_view s, std::size_t i, std::size_t &badLength)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    badLength = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;   // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;           // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;          // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;          // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) {
            badLength = k;
            return 0;
        }
        const auto b = static_cast<unsigned char>(s[i + k]);
        const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok) {
            badLength = k;
            return 0;
        }
    }
    return length;
}

char32_t CodePointOf(std::string_view s, std::size_t i, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    if (length == 1)
        return lead;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Calls `f` with each code point of UTF-8 `text`; ill-formed parts come as U+FFFD.
template <typename F>
void ForEachCodePoint(std::string_view text, F f)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t bad = 0;
        const std::size_t length = SequenceAt(text, i, bad);
        if (length == 0) {
            f(kReplacement);
            i += bad;
        } else {
            f(CodePointOf(text, i, length));
            i += length;
        }
    }
}

std::string SanitizeUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    auto unitAt = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner cannot stand in UTF-8.
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (i < bytes.size())
        AppendUtf8(out, kReplacement);   // an odd byte at the end
    return out;
}

std::string EncodeUtf16(std::string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](char32_t unit) {
        const char hi = static_cast<char>(unit >> 8);
        const char lo = static_cast<char>(unit & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    };
    ForEachCodePoint(text, [&](char32_t c) {
        if (c < 0x10000) {
            put(c);
        } else {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    });
    return out;
}

// One iconv conversion, opened once per thread: a listing decodes thousands
// of files, and opening a converter costs more than converting a profile.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(::iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            ::iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` into `out` (which must have room for all of it); returns
    // false at a sequence it cannot convert, with `in` and `out` advanced to it.
    bool Convert(std::string_view &in, char *&out, std::size_t &outLeft)
    {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);   // back to the initial state
        char *src = const_cast<char *>(in.data());   // iconv's signature; it never writes there
        std::size_t srcLeft = in.size();
        const std::size_t r = ::iconv(cd_, &src, &srcLeft, &out, &outLeft);
        in = std::string_view(src, srcLeft);
        return r != static_cast<std::size_t>(-1);
    }

private:
    iconv_t cd_;
};

std::string DecodeWindows1251(std::string_view bytes)
{
    thread_local Converter converter("UTF-8", "CP1251");
    if (!converter.ok()) {
        // Without the converter only ASCII can be read; the rest shows as U+FFFD.
        std::string text;
        for (const char c : bytes)
            AppendUtf8(text, static_cast<unsigned char>(c) < 0x80 ? char32_t(c) : kReplacement);
        return text;
    }
    // Every Windows-1251 byte is at most three bytes of UTF-8.
    std::string out(bytes.size() * 3, '\0');
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    while (!converter.Convert(bytes, dst, dstLeft) && !bytes.empty()) {
        // 0x98 is the one byte that Windows-1251 leaves undefined.
        for (const char c : kReplacementUtf8) {
            *dst++ = c;
            --dstLeft;
        }
        bytes.remove_prefix(1);
    }
    out.resize(out.size() - dstLeft);
    return out;
}

std::string EncodeWindows1251(std::string_view text)
{
    thread_local Converter converter("CP1251", "UTF-8");
    if (!converter.ok())
        throw std::runtime_error("the Windows-1251 converter (iconv CP1251) is not available");
    // Never more bytes out than in: every character takes one byte.
    std::string out(text.size(), '\0');
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    while (!converter.Convert(text, dst, dstLeft) && !text.empty()) {
        // A character that the code page lacks, or a broken sequence: one "?"
        // for it, as WideCharToMultiByte writes its default character.
        std::size_t bad = 0;
        const std::size_t length = SequenceAt(text, 0, bad);
        *dst++ = '?';
        --dstLeft;
        text.remove_prefix(length != 0 ? length : bad);
    }
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

TextEncoding Detect(std::string_view bytes)
{
    if (bytes.starts_with(Preamble(TextEncoding::Utf8Bom)))
        return TextEncoding::Utf8Bom;
    if (bytes.starts_with(Preamble(TextEncoding::Utf16LE)))
        return TextEncoding::Utf16LE;
    if (bytes.starts_with(Preamble(TextEncoding::Utf16BE)))
        return TextEncoding::Utf16BE;
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

std::string_view Preamble(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case TextEncoding::Utf16LE:
        return "\xFF\xFE";
    case TextEncoding::Utf16BE:
        return "\xFE\xFF";
    case TextEncoding::Utf8:
    case TextEncoding::Windows1251:
        break;
    }
    return {};
}

std::string Decode(std::string_view bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return DecodeUtf16(bytes, false);
    case TextEncoding::Utf16BE:
        return DecodeUtf16(bytes, true);
    case TextEncoding::Windows1251:
        return DecodeWindows1251(bytes);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        break;
    }
    return SanitizeUtf8(bytes);
}

std::string Encode(std::string_view text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return EncodeUtf16(text, false);
    case TextEncoding::Utf16BE:
        return EncodeUtf16(text, true);
    case TextEncoding::Windows1251:
        return EncodeWindows1251(text);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        break;
    }
    // A broken sequence written into a UTF-8 file would make the whole file
    // read as Windows-1251 next time; store U+FFFD instead.
    return SanitizeUtf8(text);
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Most of a profile is ASCII: step over it without the table.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t length = SequenceAt(bytes, i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace TextCodec
