#pragma once

// The text of an INI file as the profile store reads and edits it: the parser
// and editor core behind IniFile, over bytes in memory. Every line keeps its
// original bytes, so that an edit re-encodes only the lines it changes and
// every other byte of the file stays as it was.

#include "platform/TextCodec.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniDocument {
public:
    // An empty document; written out it is UTF-8 without a byte-order mark,
    // lines ending in CR LF.
    IniDocument();
    // Parses a file's bytes; the encoding is detected (TextCodec::Detect).
    static IniDocument FromBytes(std::string_view bytes);

    // The value of `key` in `section`, or `defaultValue` when either is
    // missing. Names match without regard to case; blanks around the value and
    // one pair of enclosing single or double quotes are dropped; at most 2047
    // characters are returned. The first matching section and key count.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // The key names of `section` in file order; empty when it is missing.
    std::vector<std::string> ReadSection(std::string_view section) const;

    // Sets `key` in `section`: an existing key's value is replaced where the
    // key stands, a new key goes at the end of its section, a new section at
    // the end of the document. Throws std::invalid_argument, changing nothing,
    // when the section, key or value holds CR, LF or NUL, the section "]",
    // or the key "=" or nothing but blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Throws std::invalid_argument for what WriteString refuses, so that a
    // whole batch of keys can be checked before the disk is touched.
    static void CheckEntry(std::string_view section, std::string_view key, std::string_view value);

    // The document's bytes, in the encoding that it was read in.
    std::string ToBytes() const;

    TextEncoding Encoding() const { return encoding_; }

private:
    enum class Kind : unsigned char { Other, Section, Key };

    // One line of the file. Its bytes lie in bytes_ and its text in text_ (one
    // buffer each for the whole file rather than two strings a line: a listing
    // reads thousands of profiles); a line that an edit changes or adds gets
    // fresh bytes and text at the ends of the buffers.
    struct Line {
        std::size_t rawBegin = 0;
        std::size_t rawSize = 0;     // with the line end
        std::size_t endSize = 0;     // the line end's bytes; 0 for a last line without one
        std::size_t textBegin = 0;
        std::size_t textSize = 0;    // without the line end
        // The trimmed name of a section header or key, and a key's trimmed
        // value, as offsets from textBegin.
        std::size_t nameBegin = 0;
        std::size_t nameSize = 0;
        std::size_t valueBegin = 0;
        std::size_t valueSize = 0;
        Kind kind = Kind::Other;
    };

    void SplitLines();
    void Classify(Line &line) const;
    std::string_view Text(const Line &line) const;
    std::string_view Name(const Line &line) const;
    std::string_view Value(const Line &line) const;

    // Index of the header line of the first section named `section`, or npos.
    std::size_t FindSection(std::string_view section) const;
    // A line of `text` ending in `lineEnd` (already encoded); its bytes and
    // text are appended to the buffers. `lineEnd` must not point into bytes_.
    Line MakeLine(std::string_view text, std::string_view lineEnd);
    // Gives the line at `index` the file's line end when it has none.
    void EndLine(std::size_t index);

    TextEncoding encoding_ = TextEncoding::Utf8;
    std::string newline_;          // the line end that added lines get, encoded
    bool crlf_ = true;             // whether that line end is CR LF
    std::string bytes_;            // the file after its preamble, then changed lines
    std::string text_;             // the same as UTF-8
    std::vector<Line> lines_;
};
