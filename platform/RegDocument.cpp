#include "platform/RegDocument.h"

#include "platform/TextCase.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr auto npos = std::string_view::npos;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

bool HoldsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != npos;
}

struct Quoted {
    std::string text;
    std::size_t next;   // the position after the closing quote
};

// A quoted name or string starting at `pos`. Only "\\" and "\"" are escapes;
// a backslash before anything else stays, as a hand-written path would mean
// it. Nothing when the closing quote is missing (a truncated line).
std::optional<Quoted> ReadQuoted(std::string_view line, std::size_t pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            return Quoted{std::move(text), i + 1};
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"'))
            ++i;
        text.push_back(line[i]);
    }
    return std::nullopt;
}

std::string Quote(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::string KeyLine(std::string_view keyPath)
{
    std::string line;
    line.reserve(keyPath.size() + 2);
    line += '[';
    line += keyPath;
    line += ']';
    return line;
}

std::string ValueLine(std::string_view name, std::string_view value)
{
    return (name.empty() ? std::string("@") : Quote(name)) + "=" + Quote(value);
}

// Whether a line, after one that ended in "\", carries on that value. Lines
// that open a key or a value never do, so that a value cut short cannot
// swallow what follows it.
bool CanContinue(std::string_view raw)
{
    const std::string_view text = TrimBlanks(raw);
    return !text.empty() && text.front() != '[' && text.front() != '"' && text.front() != '@';
}

bool EndsInBackslash(std::string_view raw)
{
    const std::string_view text = TrimBlanks(raw);
    return !text.empty() && text.back() == '\\';
}

} // namespace

RegDocument::RegDocument()
{
    lines_.push_back(Classify(std::string(kHeader), "\n"));
    lines_.push_back(Classify({}, "\n"));
}

RegDocument RegDocument::Parse(std::string_view text)
{
    RegDocument doc;
    if (text.substr(0, kBom.size()) == kBom) {
        doc.bom_ = kBom;
        text.remove_prefix(kBom.size());
    }
    if (text.empty())
        return doc;   // a new file: header and blank line

    doc.lines_.clear();
    bool continues = false;   // the line before ended a value in "\"
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view raw = text.substr(0, lf);
        text.remove_prefix(lf == npos ? text.size() : lf + 1);
        std::string end = lf == npos ? "" : "\n";
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            end.insert(0, "\r");
        }

        Line line;
        if (continues && CanContinue(raw)) {
            line.raw = raw;
            line.end = std::move(end);
            line.kind = LineKind::Continuation;
        } else {
            line = Classify(std::string(raw), std::move(end));
        }
        continues = (line.kind == LineKind::Continuation
                     || (line.kind == LineKind::Value && line.valueKind == ValueKind::Other))
            && EndsInBackslash(line.raw);
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

RegDocument::Line RegDocument::Classify(std::string raw, std::string end)
{
    Line line;
    line.raw = std::move(raw);
    line.end = std::move(end);
    const std::string_view text = TrimBlanks(line.raw);
    if (text.empty())
        return line;

    if (text.front() == '[') {
        // "[-path]" deletes a key on import; "[]" and a line cut short name
        // no key: the values after any of them belong to no key of ours.
        line.kind = LineKind::EndOfKey;
        if (text.size() > 2 && text.back() == ']' && text[1] != '-') {
            line.kind = LineKind::Key;
            line.name = text.substr(1, text.size() - 2);
        }
        return line;
    }

    std::size_t pos = 0;
    std::string name;
    if (text.front() == '@') {
        pos = 1;   // the key's default value, whose name is empty
    } else {
        auto quoted = ReadQuoted(text, 0);
        if (!quoted)
            return line;
        name = std::move(quoted->text);
        pos = quoted->next;
    }
    pos = SkipBlanks(text, pos);
    if (pos >= text.size() || text[pos] != '=')
        return line;
    pos = SkipBlanks(text, pos + 1);

    line.kind = LineKind::Value;
    line.name = std::move(name);
    line.valueKind = ValueKind::Other;   // dword:, hex…:, "=-", or a string cut short
    if (auto quoted = ReadQuoted(text, pos); quoted && quoted->next == text.size()) {
        line.valueKind = ValueKind::String;
        line.text = std::move(quoted->text);
    }
    return line;
}

std::size_t RegDocument::FindKey(std::string_view keyPath) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::Key && TextCase::EqualsNoCase(lines_[i].name, keyPath))
            return i;
    return npos;
}

std::size_t RegDocument::BlockEnd(std::size_t keyLine) const
{
    std::size_t i = keyLine + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::Key && lines_[i].kind != LineKind::EndOfKey)
        ++i;
    return i;
}

std::size_t RegDocument::FindValue(std::size_t keyLine, std::string_view name) const
{
    const std::size_t end = BlockEnd(keyLine);
    for (std::size_t i = keyLine + 1; i < end; ++i)
        if (lines_[i].kind == LineKind::Value && TextCase::EqualsNoCase(lines_[i].name, name))
            return i;
    return npos;
}

std::size_t RegDocument::EntryEnd(std::size_t valueLine) const
{
    std::size_t i = valueLine + 1;
    while (i < lines_.size() && lines_[i].kind == LineKind::Continuation)
        ++i;
    return i;
}

void RegDocument::InsertLine(std::size_t at, std::string raw)
{
    if (at > 0 && lines_[at - 1].end.find('\n') == std::string::npos)
        lines_[at - 1].end += "\n";
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Classify(std::move(raw), "\n"));
}

bool RegDocument::HasKey(std::string_view keyPath) const
{
    if (FindKey(keyPath) != npos)
        return true;
    for (const Line &line : lines_) {
        // Folding keeps a text's length, so the parent's part of the path
        // ends where the separator stands.
        if (line.kind == LineKind::Key && line.name.size() > keyPath.size()
            && line.name[keyPath.size()] == '\\'
            && TextCase::EqualsNoCase(std::string_view(line.name).substr(0, keyPath.size()), keyPath))
            return true;
    }
    return false;
}

void RegDocument::AddKey(std::string_view keyPath)
{
    const Line probe = Classify(KeyLine(keyPath), {});
    if (keyPath.empty() || HoldsLineBreakOrNul(keyPath) || probe.kind != LineKind::Key
        || probe.name != keyPath)
        throw std::invalid_argument("a registry key line cannot hold this path");
    if (FindKey(keyPath) != npos)
        return;
    if (!lines_.empty() && !TrimBlanks(lines_.back().raw).empty())
        InsertLine(lines_.size(), {});
    InsertLine(lines_.size(), KeyLine(keyPath));
}

RegDocument::ValueKind RegDocument::Kind(std::string_view keyPath, std::string_view name) const
{
    const std::size_t key = FindKey(keyPath);
    if (key == npos)
        return ValueKind::Missing;
    const std::size_t value = FindValue(key, name);
    return value == npos ? ValueKind::Missing : lines_[value].valueKind;
}

std::string RegDocument::ReadString(std::string_view keyPath, std::string_view name) const
{
    const std::size_t key = FindKey(keyPath);
    if (key == npos)
        return {};
    const std::size_t value = FindValue(key, name);
    return value == npos ? std::string() : lines_[value].text;
}

void RegDocument::WriteString(std::string_view keyPath, std::string_view name, std::string_view value)
{
    if (HoldsLineBreakOrNul(name) || HoldsLineBreakOrNul(value))
        throw std::invalid_argument("a registry value cannot hold a line break or NUL");
    AddKey(keyPath);   // checks the path before anything changes
    const std::size_t key = FindKey(keyPath);

    if (const std::size_t at = FindValue(key, name); at != npos) {
        // The old value may run over several lines (hex data); all of them go.
        const std::size_t end = EntryEnd(at);
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end));
        const std::string spelling = lines_[at].name;
        lines_[at] = Classify(ValueLine(spelling, value), "\n");
        return;
    }

    // After the key's last value, so that blank lines and comments that part
    // it from the next key stay where they are.
    std::size_t at = key + 1;
    const std::size_t blockEnd = BlockEnd(key);
    for (std::size_t i = key + 1; i < blockEnd; ++i)
        if (lines_[i].kind == LineKind::Value)
            at = EntryEnd(i);
    InsertLine(at, ValueLine(name, value));
}

std::string RegDocument::ToText() const
{
    std::string text = bom_;
    for (const Line &line : lines_)
        text.append(line.raw).append(line.end);
    return text;
}
