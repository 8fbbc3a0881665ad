#include "platform/TextCase.h"

#include <cstdint>

namespace TextCase {
namespace {

// The capital of a small letter: ASCII, Latin-1 (U+00E0..U+00FE but the
// division sign) and Cyrillic (U+0430..U+045F); any other code point stays.
char32_t FoldCodePoint(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

void AppendTwoByte(std::string &out, char32_t c)
{
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

} // namespace

std::string Upper(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(FoldCodePoint(b)));
            continue;
        }
        // Two-byte sequences hold every letter that we fold outside ASCII.
        if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
            const auto b2 = static_cast<unsigned char>(text[i + 1]);
            if ((b2 & 0xC0) == 0x80) {
                const char32_t c = (char32_t(b & 0x1F) << 6) | (b2 & 0x3F);
                if (c >= 0x80) {
                    AppendTwoByte(out, FoldCodePoint(c));
                    ++i;
                    continue;
                }
            }
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Folding never changes a text's length, so unequal lengths differ.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    // UTF-8 byte order is code point order, so comparing the folded bytes
    // orders the names as the folded code points do.
    const std::string ua = Upper(a);
    const std::string ub = Upper(b);
    const int r = ua.compare(ub);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size()
        && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace TextCase
