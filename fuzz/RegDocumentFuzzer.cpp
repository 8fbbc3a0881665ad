// Arbitrary text as the per-user registry file: parses it, then stores a
// string value of the fuzzer's choosing and checks what the pointer to the
// active profile relies on:
//   - an untouched document gives back its text (an empty one becomes the
//     header and a blank line);
//   - a refused write changes nothing;
//   - after a write the text parses back with the value as a string of
//     exactly the text written;
//   - every other value that the file held keeps its kind and its text.
//
// Input layout (FuzzedDataProvider): the last bytes choose where the key and
// value name come from, strings with "\" terminators come first, the rest
// is the file.

#include "platform/RegDocument.h"
#include "platform/TextCase.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Kind = RegDocument::ValueKind;

const std::string kOurKey = "HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7";
const std::string kPointer = "Tolmar7ActiveConfiguration";

[[noreturn]] void Broken(const char *property, std::string_view detail = {})
{
    std::fprintf(stderr, "registry property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

void Require(bool holds, const char *property, std::string_view detail = {})
{
    if (!holds)
        Broken(property, detail);
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The key paths and value names that the text seems to hold, found without
// the parser under test: "[path]" lines and the quoted start of value lines.
struct Names {
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

Names ScanNames(std::string_view text)
{
    Names names;
    names.values.emplace_back();   // the default value, "@"
    std::size_t at = 0;
    while (at < text.size() && names.keys.size() + names.values.size() < 96) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos)
            lf = text.size();
        std::string_view line = text.substr(at, lf - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            names.keys.emplace_back(line.substr(1, line.size() - 2));
        } else if (!line.empty() && line.front() == '"') {
            std::string name;
            for (std::size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"'))
                    ++i;
                name.push_back(line[i]);
            }
            names.values.push_back(std::move(name));
        }
        at = lf + 1;
    }
    return names;
}

void RequireConsistentReads(const RegDocument &doc, const Names &names)
{
    for (const std::string &key : names.keys) {
        for (const std::string &name : names.values) {
            const Kind kind = doc.Kind(key, name);
            if (kind != Kind::String)
                Require(doc.ReadString(key, name).empty(), "a value that is no string reads as text");
            if (kind != Kind::Missing)
                Require(doc.HasKey(key), "a value of a key that is not there");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
    std::string key = input.ConsumeRandomLengthString(96);
    std::string name = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(512);
    const std::string text = input.ConsumeRemainingBytesAsString();

    RegDocument doc = RegDocument::Parse(text);
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool marked = std::string_view(text).substr(0, bom.size()) == bom;
    if (text.size() == (marked ? bom.size() : 0))
        Require(doc.ToText() == text + RegDocument().ToText(), "an empty file does not read as a new one");
    else
        Require(doc.ToText() == text, "an untouched document does not give back its text");

    const Names names = ScanNames(text);
    RequireConsistentReads(doc, names);

    switch (choice & 3) {
    case 0:
        break;
    case 1:
        key = kOurKey;
        name = kPointer;
        break;
    default:
        if (!names.keys.empty())
            key = names.keys[pick % names.keys.size()];
        if (choice & 4)
            name = names.values[(pick >> 3) % names.values.size()];
        break;
    }

    const std::string before = doc.ToText();
    try {
        doc.WriteString(key, name, value);
    } catch (const std::invalid_argument &) {
        Require(doc.ToText() == before, "a refused write changed the document");
        return 0;
    }
    Require(doc.Kind(key, name) == Kind::String && doc.ReadString(key, name) == value,
            "the document does not hold the value it was given", value);

    const RegDocument reread = RegDocument::Parse(doc.ToText());
    Require(reread.ToText() == doc.ToText(), "the written text does not parse back to itself");
    Require(reread.Kind(key, name) == Kind::String && reread.ReadString(key, name) == value,
            "a written value does not read back from the text", doc.ToText());
    RequireConsistentReads(reread, names);

    const RegDocument original = RegDocument::Parse(text);
    for (const std::string &otherKey : names.keys) {
        for (const std::string &otherName : names.values) {
            if (TextCase::EqualsNoCase(otherKey, key) && TextCase::EqualsNoCase(otherName, name))
                continue;
            Require(reread.Kind(otherKey, otherName) == original.Kind(otherKey, otherName),
                    "a write changed the kind of another value", otherKey + "\n" + otherName);
            Require(reread.ReadString(otherKey, otherName) == original.ReadString(otherKey, otherName),
                    "a write changed the text of another value", otherKey + "\n" + otherName);
        }
    }
    return 0;
}
