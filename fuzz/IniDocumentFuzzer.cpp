// Arbitrary bytes as a profile: parses them, reads every key that a listing
// could ask for, then writes a key of the fuzzer's choosing and checks what
// the profile store relies on:
//   - an untouched document gives back its bytes;
//   - every section that the text names lists the keys that an independent
//     reading of the text finds (lines ending at CR LF, CR or LF; a header
//     without its "]" naming the rest of its line), each with its value;
//   - a refused write changes nothing;
//   - after a write the key reads back as the value a reader of the file
//     gets (blanks around it and one pair of enclosing quotes dropped, at
//     most 2047 characters), both from the document and from its bytes;
//   - every line that the write did not touch keeps its bytes.
//
// Input layout (FuzzedDataProvider): the last byte chooses where the section
// and key come from, strings with "\" terminators come first, the rest is
// the file.

#include "platform/IniDocument.h"
#include "platform/TextCase.h"
#include "platform/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxValueLength = 2047;

[[noreturn]] void Broken(const char *property, std::string_view detail = {})
{
    std::fprintf(stderr, "INI property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

void Require(bool holds, const char *property, std::string_view detail = {})
{
    if (!holds)
        Broken(property, detail);
}

// The blanks that a reader drops around names and values.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t CodePoints(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The value as a read returns it, from the text that the file holds.
std::string AsRead(std::string_view stored)
{
    std::string_view value = TrimBlanks(stored);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80)
            continue;
        if (characters == kMaxValueLength)
            return std::string(value.substr(0, i));
        ++characters;
    }
    return std::string(value);
}

// What a text becomes once written in `encoding` and read back.
std::string Stored(std::string_view text, TextEncoding encoding)
{
    return TextCodec::Decode(TextCodec::Encode(text, encoding), encoding);
}

bool IsWide(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

// Where each line of a file's bytes starts, plus the end of the file; found
// from the bytes alone: a line ends after CR LF, after a CR not followed by
// LF, or after an LF (in UTF-16, the same whole code units).
std::vector<std::size_t> LineBoundaries(std::string_view bytes, TextEncoding encoding)
{
    const std::size_t begin = TextCodec::Preamble(encoding).size();
    const std::size_t unit = IsWide(encoding) ? 2 : 1;
    auto unitIs = [&](std::size_t i, char c) {
        if (i + unit > bytes.size())
            return false;
        if (unit == 1)
            return bytes[i] == c;
        return encoding == TextEncoding::Utf16LE ? (bytes[i] == c && bytes[i + 1] == '\0')
                                                 : (bytes[i] == '\0' && bytes[i + 1] == c);
    };
    std::vector<std::size_t> bounds{begin};
    for (std::size_t i = begin; i + unit <= bytes.size(); i += unit) {
        if (unitIs(i, '\n') || (unitIs(i, '\r') && !unitIs(i + unit, '\n'))) {
            if (i + unit < bytes.size())
                bounds.push_back(i + unit);
        }
    }
    if (bounds.back() != bytes.size())
        bounds.push_back(bytes.size());
    return bounds;
}

// `after` must be `before` with at most one whole line replaced by new bytes,
// or new bytes put in between two lines.
void RequireOneLineChanged(const std::string &before, const std::string &after, TextEncoding encoding)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() && suffix < after.size()
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::vector<std::size_t> bounds = LineBoundaries(before, encoding);
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (bounds[i] > prefix)
            break;
        for (std::size_t j = i; j <= i + 1 && j < bounds.size(); ++j) {
            const std::size_t kept = bounds[i] + (before.size() - bounds[j]);
            if (before.size() - bounds[j] <= suffix && kept <= after.size())
                return;
        }
    }
    Broken("a write changed more than the line it edits", after);
}

// A header or key line of a document as a reader takes it from the text:
// lines end at CR and at LF (the empty line between the two of a CR LF is
// neither); a line that starts with "[" names what follows it up to the
// first "]", or to the end of the line when there is none; a line with "="
// and a name before it that starts with neither ";" nor "[" is a key.
struct Entry {
    bool section = false;
    std::string name;
    std::string value;   // a key's, as a read returns it
};

std::vector<Entry> Entries(std::string_view bytes, TextEncoding encoding)
{
    bytes.remove_prefix(TextCodec::Preamble(encoding).size());
    const std::string text = TextCodec::Decode(bytes, encoding);
    std::vector<Entry> entries;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = TrimBlanks(std::string_view(text).substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            entries.push_back({true, std::string(TrimBlanks(line.substr(1, close == line.npos ? close : close - 1))), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == line.npos || TrimBlanks(line.substr(0, equals)).empty())
            continue;
        entries.push_back({false, std::string(TrimBlanks(line.substr(0, equals))), AsRead(line.substr(equals + 1))});
    }
    return entries;
}

// The names of the first sections of a document (enough to choose from).
std::vector<std::string> SectionNames(const std::vector<Entry> &entries)
{
    std::vector<std::string> names;
    for (const Entry &entry : entries)
        if (entry.section && names.size() < 64)
            names.push_back(entry.name);
    return names;
}

// The keys of the first section named `section` (names without regard to case).
std::vector<const Entry *> KeysOf(const std::vector<Entry> &entries, std::string_view section)
{
    std::vector<const Entry *> keys;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) {
        return entry.section && TextCase::EqualsNoCase(entry.name, TrimBlanks(section));
    });
    if (it != entries.end())
        for (++it; it != entries.end() && !it->section; ++it)
            keys.push_back(&*it);
    return keys;
}

// The value of a key; nothing when it is missing. Two different defaults
// tell a missing key from one whose value happens to equal a default.
std::optional<std::string> Lookup(const IniDocument &doc, std::string_view section, std::string_view key)
{
    std::string value = doc.ReadString(section, key, "\x01");
    if (value == "\x01" && doc.ReadString(section, key, "\x02") == "\x02")
        return std::nullopt;
    return value;
}

// Every section that a document's text names lists the keys that the text
// holds, and each reads as the text says (the first key of a name counts):
// valid UTF-8 of at most 2047 characters.
void ReadEverything(const IniDocument &doc)
{
    const std::vector<Entry> entries = Entries(doc.ToBytes(), doc.Encoding());
    for (const std::string &section : SectionNames(entries)) {
        const std::vector<const Entry *> keys = KeysOf(entries, section);
        std::vector<std::string> names;
        for (const Entry *key : keys)
            names.push_back(key->name);
        Require(doc.ReadSection(section) == names, "a section lists other keys than its text holds", section);
        for (const Entry *key : keys) {
            const std::optional<std::string> value = Lookup(doc, section, key->name);
            Require(value.has_value(), "a key that the text holds reads as missing", key->name);
            const Entry *first = *std::find_if(keys.begin(), keys.end(), [&](const Entry *other) {
                return TextCase::EqualsNoCase(other->name, key->name);
            });
            Require(*value == first->value, "a key reads otherwise than its text says", *value);
            Require(CodePoints(*value) <= kMaxValueLength, "a value longer than 2047 characters");
            Require(TextCodec::IsValidUtf8(*value), "a value that is not UTF-8");
        }
    }
}

void WriteAndCheck(IniDocument &doc, const std::string &section, const std::string &key, const std::string &value)
{
    const std::string before = doc.ToBytes();
    const TextEncoding encoding = doc.Encoding();
    try {
        doc.WriteString(section, key, value);
    } catch (const std::invalid_argument &) {
        Require(doc.ToBytes() == before, "a refused write changed the document");
        return;
    }
    Require(doc.Encoding() == encoding, "a write changed the encoding");
    const std::string after = doc.ToBytes();
    RequireOneLineChanged(before, after, encoding);

    // Names that the file's encoding cannot hold (a character missing from
    // Windows-1251, broken UTF-8) are stored as something else; the value is
    // then looked up under what was stored.
    const std::string storedSection = Stored(section, encoding);
    const std::string storedKey = Stored(key, encoding);
    const std::string expected = AsRead(Stored(value, encoding));
    if (storedSection == section && storedKey == key) {
        Require(Lookup(doc, section, key) == expected, "a written value does not read back", value);
    }

    // A later reader of the file sees what the writer's document shows, as
    // long as the bytes still say the same encoding (a Windows-1251 file whose
    // bytes happen to become valid UTF-8 is read as UTF-8 by anybody).
    if (TextCodec::Detect(after) == encoding) {
        const IniDocument reread = IniDocument::FromBytes(after);
        Require(reread.ToBytes() == after, "the written bytes do not parse back to themselves");
        Require(Lookup(reread, storedSection, storedKey) == Lookup(doc, storedSection, storedKey),
                "the file reads otherwise than the document that wrote it");
        Require(reread.ReadSection(storedSection) == doc.ReadSection(storedSection),
                "the file lists other keys than the document that wrote it");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
    std::string section = input.ConsumeRandomLengthString(64);
    std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(6000);
    const std::string second = input.ConsumeRandomLengthString(64);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    IniDocument doc = IniDocument::FromBytes(bytes);
    Require(doc.ToBytes() == bytes, "an untouched document does not give back its bytes");
    const std::vector<std::string> sections = SectionNames(Entries(bytes, doc.Encoding()));
    ReadEverything(doc);

    // Edit what is there as often as something new.
    if ((choice & 1) && !sections.empty()) {
        section = sections[pick % sections.size()];
        const std::vector<std::string> keys = doc.ReadSection(section);
        if ((choice & 2) && !keys.empty())
            key = keys[(pick >> 4) % keys.size()];
    }
    WriteAndCheck(doc, section, key, value);
    // A second edit of the same document: a later key of the same batch.
    if (choice & 4)
        WriteAndCheck(doc, section, second.empty() ? key : second, value + second);
    ReadEverything(doc);
    return 0;
}
