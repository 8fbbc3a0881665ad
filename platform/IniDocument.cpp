#include "platform/IniDocument.h"

#include "platform/TextCase.h"

#include <cstring>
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

} // namespace

IniDocument::IniDocument() : newline_("\r\n") {}

IniDocument IniDocument::FromBytes(std::string_view bytes)
{
    IniDocument doc;
    doc.encoding_ = TextCodec::Detect(bytes);
    bytes.remove_prefix(TextCodec::Preamble(doc.encoding_).size());
    doc.bytes_.assign(bytes);
    // Detect has checked that a file without a mark is valid UTF-8.
    doc.text_ = doc.encoding_ == TextEncoding::Utf8 ? doc.bytes_ : TextCodec::Decode(bytes, doc.encoding_);
    doc.SplitLines();
    if (!doc.lines_.empty() && doc.lines_.front().endSize > 0) {
        const Line &first = doc.lines_.front();
        doc.newline_ = doc.bytes_.substr(first.rawBegin + first.rawSize - first.endSize, first.endSize);
        doc.crlf_ = doc.newline_ == TextCodec::Encode("\r\n", doc.encoding_);
    } else {
        doc.newline_ = TextCodec::Encode("\r\n", doc.encoding_);
    }
    return doc;
}

void IniDocument::SplitLines()
{
    // Lines end at LF; a CR before it belongs to the line end. In UTF-16 the
    // LF is a whole code unit, never a 0x0A byte of some other character.
    const bool wide = IsUtf16(encoding_);
    const std::size_t unit = wide ? 2 : 1;
    const char *const data = bytes_.data();
    auto unitIs = [&](std::size_t pos, char c) {
        if (!wide)
            return data[pos] == c;
        return encoding_ == TextEncoding::Utf16LE ? (data[pos] == c && data[pos + 1] == '\0')
                                                  : (data[pos] == '\0' && data[pos + 1] == c);
    };
    auto findLf = [&](std::size_t from) -> std::size_t {
        if (!wide) {
            const void *hit = std::memchr(data + from, '\n', bytes_.size() - from);
            return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - data) : std::string::npos;
        }
        for (std::size_t pos = from; pos + 1 < bytes_.size(); pos += 2)
            if (unitIs(pos, '\n'))
                return pos;
        return std::string::npos;
    };

    std::size_t raw = 0;
    std::size_t text = 0;
    while (raw < bytes_.size()) {
        Line line;
        line.rawBegin = raw;
        line.textBegin = text;
        const std::size_t lf = findLf(raw);
        // Every decoder turns each LF into exactly one "\n", so the text splits alike.
        const std::size_t textLf = text_.find('\n', text);
        if (lf == std::string::npos || textLf == std::string::npos) {
            line.rawSize = bytes_.size() - raw;
            line.textSize = text_.size() - text;
            raw = bytes_.size();
            text = text_.size();
        } else {
            line.rawSize = lf + unit - raw;
            line.endSize = unit;
            line.textSize = textLf - text;
            if (lf >= raw + unit && unitIs(lf - unit, '\r')) {
                line.endSize += unit;
                if (line.textSize > 0 && text_[textLf - 1] == '\r')
                    --line.textSize;
            }
            raw = lf + unit;
            text = textLf + 1;
        }
        Classify(line);
        lines_.push_back(line);
    }
}

void IniDocument::Classify(Line &line) const
{
    const std::string_view whole = Text(line);
    const std::string_view text = Trim(whole);
    line.kind = Kind::Other;
    line.nameBegin = line.nameSize = line.valueBegin = line.valueSize = 0;
    auto offsetOf = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - whole.data());
    };
    if (text.empty() || text.front() == ';')
        return;
    if (text.front() == '[') {
        // The name runs to the first "]"; what follows it does not count. A
        // header without "]" opens no section.
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return;
        const std::string_view name = Trim(text.substr(1, close - 1));
        line.kind = Kind::Section;
        line.nameBegin = offsetOf(name);
        line.nameSize = name.size();
        return;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view name = Trim(text.substr(0, equals));
    if (name.empty())
        return;
    const std::string_view value = Trim(text.substr(equals + 1));
    line.kind = Kind::Key;
    line.nameBegin = offsetOf(name);
    line.nameSize = name.size();
    line.valueBegin = value.empty() ? 0 : offsetOf(value);
    line.valueSize = value.size();
}

std::string_view IniDocument::Text(const Line &line) const
{
    return std::string_view(text_).substr(line.textBegin, line.textSize);
}

std::string_view IniDocument::Name(const Line &line) const
{
    return std::string_view(text_).substr(line.textBegin + line.nameBegin, line.nameSize);
}

std::string_view IniDocument::Value(const Line &line) const
{
    return std::string_view(text_).substr(line.textBegin + line.valueBegin, line.valueSize);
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

IniDocument::Line IniDocument::MakeLine(std::string_view text, std::string_view lineEnd)
{
    const std::string encoded = TextCodec::Encode(text, encoding_);
    Line line;
    line.rawBegin = bytes_.size();
    bytes_ += encoded;
    bytes_ += lineEnd;
    line.rawSize = encoded.size() + lineEnd.size();
    line.endSize = lineEnd.size();
    // Keep the text that the bytes hold (a "?" where Windows-1251 had no
    // letter), so that a read after the write sees what a later reader will.
    line.textBegin = text_.size();
    if (encoding_ == TextEncoding::Utf8 || encoding_ == TextEncoding::Utf8Bom)
        text_ += encoded;
    else
        text_ += TextCodec::Decode(encoded, encoding_);
    line.textSize = text_.size() - line.textBegin;
    Classify(line);
    return line;
}

void IniDocument::EndLine(std::size_t index)
{
    Line line = lines_[index];
    if (line.endSize > 0)
        return;
    std::string content = bytes_.substr(line.rawBegin, line.rawSize);
    const std::string_view text = Text(line);
    if (crlf_ && !text.empty() && text.back() == '\r') {
        // A last line cut off after its CR: the CR becomes part of the CR LF.
        content.resize(content.size() - TextCodec::Encode("\r", encoding_).size());
        --line.textSize;
    } else if (IsUtf16(encoding_) && content.size() % 2 != 0) {
        // An odd byte at the end of a UTF-16 file: make it a whole code unit,
        // or every unit after it would be read a byte out of step.
        content.push_back('\0');
        line.textBegin = text_.size();
        text_ += TextCodec::Decode(content, encoding_);
        line.textSize = text_.size() - line.textBegin;
        Classify(line);
    }
    line.rawBegin = bytes_.size();
    line.rawSize = content.size() + newline_.size();
    line.endSize = newline_.size();
    bytes_ += content;
    bytes_ += newline_;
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
    std::string text(key);
    text += '=';
    text += value;
    const Line keyLine = MakeLine(text, newline_);
    lines_.reserve(lines_.size() + 1);
    EndLine(lastKey);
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
