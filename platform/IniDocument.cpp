#include "platform/IniDocument.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// The longest value that a read returns, in characters: what a 2048-character
// buffer holds besides its closing NUL, as profile values have always been read.
constexpr std::size_t kMaxValueLength = 2047;

bool IsUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool HoldsLineBreak(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A value as a read returns it: without one pair of enclosing quotes, and cut
// after kMaxValueLength characters (never inside a UTF-8 sequence).
std::string FinishValue(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80)
            continue;   // a continuation byte
        if (characters == kMaxValueLength) {
            value = value.substr(0, i);
            break;
        }
        ++characters;
    }
    return std::string(value);
}

// The room that a table keeps: the records of a profile (a header, its five
// keys, a few other lines). The two other spare records of the table's bound
// are the "+ 2" of its record count.
constexpr std::size_t kProfileRecords = IniDocument::kSpareRecords - 2;

// Where a line ends: the position of its line end and that end's size in
// bytes (CR LF, CR or LF); at the end of `s` with size 0 when it has none.
struct Break {
    std::size_t at = 0;
    std::size_t size = 0;
};

// The end of the line that starts at `from` in 8-bit or UTF-8 bytes.
Break FindBreak(std::string_view s, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n')
            return {i, 1};
        if (c == '\r')
            return {i, i + 1 < s.size() && s[i + 1] == '\n' ? std::size_t(2) : std::size_t(1)};
    }
    return {s.size(), 0};
}

// The same in UTF-16: CR and LF are whole code units, never a 0x0D or 0x0A
// byte of some other character. An odd byte at the end belongs to the last line.
Break FindWideBreak(std::string_view s, std::size_t from, bool bigEndian)
{
    auto unitIs = [&](std::size_t pos, char c) {
        return pos + 1 < s.size()
            && (bigEndian ? (s[pos] == '\0' && s[pos + 1] == c) : (s[pos] == c && s[pos + 1] == '\0'));
    };
    for (std::size_t pos = from; pos + 1 < s.size(); pos += 2) {
        if (unitIs(pos, '\n'))
            return {pos, 2};
        if (unitIs(pos, '\r'))
            return {pos, unitIs(pos + 2, '\n') ? std::size_t(4) : std::size_t(2)};
    }
    return {s.size(), 0};
}

Break FindBreak(std::string_view s, std::size_t from, TextEncoding encoding)
{
    if (IsUtf16(encoding))
        return FindWideBreak(s, from, encoding == TextEncoding::Utf16BE);
    return FindBreak(s, from);
}

std::uint32_t Offset(std::size_t value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

IniDocument::IniDocument() : newline_("\r\n")
{
    lines_.reserve(kProfileRecords);
}

IniDocument IniDocument::FromBytes(std::string_view bytes)
{
    IniDocument doc;
    doc.encoding_ = TextCodec::Detect(bytes);
    bytes.remove_prefix(TextCodec::Preamble(doc.encoding_).size());
    doc.CheckRoom(bytes.size());
    doc.bytes_.assign(bytes);
    // Detect has checked that a file without a mark is valid UTF-8: its bytes
    // are its text. Every other decoder turns each CR and LF into exactly one
    // "\r" or "\n" and makes nothing else one, so the text splits alike.
    if (doc.encoding_ != TextEncoding::Utf8)
        doc.text_ = TextCodec::Decode(bytes, doc.encoding_);
    doc.newline_ = TextCodec::Encode("\r\n", doc.encoding_);
    doc.SplitLines();
    return doc;
}

std::string_view IniDocument::Text() const
{
    return encoding_ == TextEncoding::Utf8 ? bytes_ : text_;
}

void IniDocument::SplitLines()
{
    const std::string_view raw = bytes_;
    const std::string_view text = Text();
    const bool ownText = encoding_ == TextEncoding::Utf8;
    bool newlineFound = false;
    bool inRun = false;   // the last record is a run of other lines that may grow
    std::size_t at = 0;
    std::size_t textAt = 0;
    while (at < raw.size()) {
        const Break end = FindBreak(raw, at, encoding_);
        const Break textEnd = ownText ? end : FindBreak(text, textAt);
        Line line;
        line.rawBegin = Offset(at);
        line.rawSize = Offset(end.at + end.size - at);
        line.endSize = static_cast<std::uint8_t>(end.size);
        Classify(line, text.substr(textAt, textEnd.at - textAt), textAt);
        if (line.kind == Kind::Other && inRun && end.size > 0) {
            Line &run = lines_.back();
            run.rawSize += line.rawSize;
            run.endSize = line.endSize;
        } else {
            lines_.push_back(line);
        }
        inRun = line.kind == Kind::Other;
        if (!newlineFound && end.size > 0) {
            newline_.assign(raw.substr(end.at, end.size));
            newlineFound = true;
        }
        at = end.at + end.size;
        textAt = std::min(textEnd.at + textEnd.size, text.size());
    }
    // A large file's table keeps no room to grow; a profile's keeps its few records.
    if (lines_.capacity() - lines_.size() > kProfileRecords)
        lines_.shrink_to_fit();
}

void IniDocument::Classify(Line &line, std::string_view whole, std::size_t textBegin)
{
    const std::string_view text = Trim(whole);
    line.kind = Kind::Other;
    line.nameBegin = line.nameSize = line.valueEnd = 0;
    auto offsetOf = [&](std::string_view part) {
        return Offset(textBegin + static_cast<std::size_t>(part.data() - whole.data()));
    };
    if (text.empty() || text.front() == ';')
        return;
    if (text.front() == '[') {
        // The name runs to the first "]", or without one to the end of the
        // line; what follows the "]" does not count.
        const std::string_view name = Trim(text.substr(1, text.find(']', 1) - 1));
        line.kind = Kind::Section;
        line.nameBegin = offsetOf(name);
        line.nameSize = Offset(name.size());
        return;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view name = Trim(text.substr(0, equals));
    if (name.empty())
        return;
    line.kind = Kind::Key;
    line.nameBegin = offsetOf(name);
    line.nameSize = Offset(name.size());
    line.valueEnd = offsetOf(text) + Offset(text.size());
}

std::string_view IniDocument::Name(const Line &line) const
{
    return Text().substr(line.nameBegin, line.nameSize);
}

std::string_view IniDocument::Value(const Line &line) const
{
    // Between a key's name and its value stand blanks, the "=" and blanks.
    const std::size_t nameEnd = line.nameBegin + line.nameSize;
    std::string_view rest = Text().substr(nameEnd, line.valueEnd - nameEnd);
    rest.remove_prefix(rest.find('=') + 1);
    return Trim(rest);
}

std::size_t IniDocument::FindSection(std::string_view section) const
{
    section = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && TextCase::EqualsNoCase(Name(lines_[i]), section))
            return i;
    return std::string::npos;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return std::string(defaultValue);
    key = Trim(key);
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
        if (lines_[i].kind == Kind::Key && TextCase::EqualsNoCase(Name(lines_[i]), key))
            return FinishValue(Value(lines_[i]));
    return std::string(defaultValue);
}

std::vector<std::string> IniDocument::ReadSection(std::string_view section) const
{
    std::vector<std::string> names;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return names;
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
        if (lines_[i].kind == Kind::Key)
            names.emplace_back(Name(lines_[i]));
    return names;
}

void IniDocument::CheckEntry(std::string_view section, std::string_view key, std::string_view value)
{
    // A line break in any of them would let a value plant keys or sections of
    // its own in a profile.
    if (HoldsLineBreak(section) || section.find(']') != std::string_view::npos)
        throw std::invalid_argument("INI section name holds a line break or \"]\"");
    // A key that starts like a comment or a section header could never be read back.
    const std::string_view name = Trim(key);
    if (HoldsLineBreak(key) || key.find('=') != std::string_view::npos || name.empty() || name.front() == ';'
        || name.front() == '[')
        throw std::invalid_argument("INI key name is empty, starts with \";\" or \"[\", or holds a line break or \"=\"");
    if (HoldsLineBreak(value))
        throw std::invalid_argument("INI value holds a line break");
}

void IniDocument::CheckRoom(std::size_t more) const
{
    // A UTF-8 text is at most three bytes for each byte of the file, so the
    // text's offsets fit where the bytes' do.
    static_assert(kMaxBytes * 3 <= UINT32_MAX, "the text's offsets fit in 32 bits");
    if (more > kMaxBytes || bytes_.size() > kMaxBytes - more)
        throw std::length_error("INI document larger than 1 GiB");
}

IniDocument::Line IniDocument::MakeLine(std::string_view text, std::string_view lineEnd)
{
    const std::string encoded = TextCodec::Encode(text, encoding_);
    CheckRoom(encoded.size() + lineEnd.size());
    Line line;
    line.rawBegin = Offset(bytes_.size());
    line.rawSize = Offset(encoded.size() + lineEnd.size());
    line.endSize = static_cast<std::uint8_t>(lineEnd.size());
    bytes_ += encoded;
    bytes_ += lineEnd;
    // Keep the text that the bytes hold (a "?" where Windows-1251 had no
    // letter), so that a read after the write sees what a later reader will.
    std::size_t textBegin = line.rawBegin;   // a UTF-8 file's bytes are its text
    std::size_t textSize = encoded.size();
    if (encoding_ != TextEncoding::Utf8) {
        textBegin = text_.size();
        text_ += encoding_ == TextEncoding::Utf8Bom ? encoded : TextCodec::Decode(encoded, encoding_);
        textSize = text_.size() - textBegin;
    }
    Classify(line, Text().substr(textBegin, textSize), textBegin);
    return line;
}

void IniDocument::EndLine(std::size_t index)
{
    // Only a last line lacks a line end, and it is a record of its own.
    Line line = lines_[index];
    if (line.endSize > 0)
        return;
    std::string content = bytes_.substr(line.rawBegin, line.rawSize);
    std::string_view lineEnd = newline_;
    if (IsUtf16(encoding_) && content.size() % 2 != 0) {
        // An odd byte at the end of a UTF-16 file: make it a whole code unit,
        // or every unit after it would be read a byte out of step. The unit
        // it makes may itself be a CR or an LF, which then ends the line.
        content.push_back('\0');
        const Break end = FindWideBreak(content, 0, encoding_ == TextEncoding::Utf16BE);
        if (end.size > 0)
            lineEnd = {};
        line.endSize = static_cast<std::uint8_t>(end.size);
        const std::string text = TextCodec::Decode(std::string_view(content).substr(0, end.at), encoding_);
        const std::size_t textBegin = text_.size();
        text_ += text;
        Classify(line, std::string_view(text_).substr(textBegin), textBegin);
    }
    CheckRoom(content.size() + lineEnd.size());
    line.rawBegin = Offset(bytes_.size());
    line.rawSize = Offset(content.size() + lineEnd.size());
    if (!lineEnd.empty())
        line.endSize = static_cast<std::uint8_t>(lineEnd.size());
    bytes_ += content;
    bytes_ += lineEnd;
    lines_[index] = line;
}

void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    CheckEntry(section, key, value);
    section = Trim(section);
    key = Trim(key);

    const std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        std::string headerText = "[";
        headerText += section;
        headerText += ']';
        std::string keyText(key);
        keyText += '=';
        keyText += value;
        const Line headerLine = MakeLine(headerText, newline_);
        const Line keyLine = MakeLine(keyText, newline_);
        lines_.reserve(lines_.size() + 2);
        if (!lines_.empty()) {
            EndLine(lines_.size() - 1);
            // Ending the last line can make the very header asked for of it
            // (an odd byte at the end of a UTF-16 file becomes a whole
            // character, "]" say). The key then goes below that header: a
            // second one after it would hold a key that no read finds.
            if (FindSection(section) != std::string::npos) {
                lines_.push_back(keyLine);
                return;
            }
        }
        lines_.push_back(headerLine);
        lines_.push_back(keyLine);
        return;
    }

    std::size_t lastKey = header;
    for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
        if (lines_[i].kind != Kind::Key)
            continue;
        if (TextCase::EqualsNoCase(Name(lines_[i]), key)) {
            // The key keeps its spelling and its line end; the rest of the
            // line becomes the new value.
            std::string text(Name(lines_[i]));
            text += '=';
            text += value;
            const Line &old = lines_[i];
            const std::string lineEnd = bytes_.substr(old.rawBegin + old.rawSize - old.endSize, old.endSize);
            lines_[i] = MakeLine(text, lineEnd);
            return;
        }
        lastKey = i;
    }
    EndLine(lastKey);
    if (lastKey == header && !TextCase::EqualsNoCase(Name(lines_[header]), section)) {
        // The header was the last line, cut off in an odd byte of a UTF-16
        // file without its "]": made whole, it names another section. The
        // key goes where a read of `section` will find it.
        WriteString(section, key, value);
        return;
    }
    std::string text(key);
    text += '=';
    text += value;
    const Line keyLine = MakeLine(text, newline_);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), keyLine);
}

std::string IniDocument::ToBytes() const
{
    const std::string_view preamble = TextCodec::Preamble(encoding_);
    std::size_t size = preamble.size();
    for (const Line &line : lines_)
        size += line.rawSize;
    std::string out;
    out.reserve(size);
    out += preamble;
    for (const Line &line : lines_)
        out.append(bytes_, line.rawBegin, line.rawSize);
    return out;
}
