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

// Folds the character that starts at `i` into `out` and returns how many
// bytes it takes, which is also how many it writes: two for a well-formed
// two-byte sequence (every letter that we fold outside ASCII is one, and so is
// its capital), else one; invalid UTF-8 stays byte for byte.
std::size_t FoldAt(std::string_view text, std::size_t i, unsigned char out[2])
{
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        out[0] = static_cast<unsigned char>(FoldCodePoint(b));
        return 1;
    }
    if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
        const auto b2 = static_cast<unsigned char>(text[i + 1]);
        if ((b2 & 0xC0) == 0x80) {
            const char32_t c = (char32_t(b & 0x1F) << 6) | (b2 & 0x3F);
            if (c >= 0x80) {
                const char32_t folded = FoldCodePoint(c);
                out[0] = static_cast<unsigned char>(0xC0 | (folded >> 6));
                out[1] = static_cast<unsigned char>(0x80 | (folded & 0x3F));
                return 2;
            }
        }
    }
    out[0] = b;
    return 1;
}

// The bytes of Upper(text), one at a time, without making the folded copy:
// a name lookup compares names many times over and must not allocate for it.
class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view text) : text_(text) {}

    bool AtEnd() const { return next_ == filled_ && pos_ == text_.size(); }

    unsigned char Next()
    {
        if (next_ == filled_) {
            filled_ = FoldAt(text_, pos_, unit_);
            pos_ += filled_;
            next_ = 0;
        }
        return unit_[next_++];
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    unsigned char unit_[2] = {};
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
};

} // namespace

std::string Upper(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    unsigned char unit[2];
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = FoldAt(text, i, unit);
        out.append(reinterpret_cast<const char *>(unit), n);
        i += n;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Folding never changes a text's length, so unequal lengths differ; and
    // the same spelling, the usual case, needs no folding at all.
    if (a.size() != b.size())
        return false;
    return a == b || CompareNoCase(a, b) == 0;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    // UTF-8 byte order is code point order, so comparing the folded bytes
    // (as unsigned bytes, the way std::string compares) orders the names as
    // the folded code points do.

    // While both are ASCII, a byte is a whole character in each.
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    for (; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80)
            break;
        const auto fa = static_cast<unsigned char>(FoldCodePoint(ca));
        const auto fb = static_cast<unsigned char>(FoldCodePoint(cb));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    FoldedBytes fa(a.substr(i));
    FoldedBytes fb(b.substr(i));
    while (!fa.AtEnd() && !fb.AtEnd()) {
        const unsigned char ca = fa.Next();
        const unsigned char cb = fb.Next();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (fa.AtEnd() && fb.AtEnd())
        return 0;
    return fa.AtEnd() ? -1 : 1;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size()
        && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace TextCase
