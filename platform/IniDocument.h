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

    // The document's bytes, in the encoding that it was read in.
    std::string ToBytes() const;

    TextEncoding Encoding() const { return encoding_; }

private:
    struct Line {
        std::string raw;    // the line's bytes as stored, with its line end
        std::string text;   // the line as UTF-8, without its line end
    };

    // Index of the header line of the first section named `section`, or npos.
    std::size_t FindSection(std::string_view section) const;
    std::string EncodeLine(std::string_view text) const;

    TextEncoding encoding_ = TextEncoding::Utf8;
    std::string newline_;   // the line end that added lines get
    std::vector<Line> lines_;
};
