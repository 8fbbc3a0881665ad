#pragma once

// The text of an INI file as the profile store reads and edits it: the parser
// and editor core behind IniFile, over bytes in memory. Every line keeps its
// original bytes, so that an edit re-encodes only the lines it changes and
// every other byte of the file stays as it was.
//
// Lines end as the Windows profile functions end them: at CR LF, at a lone
// CR or at a lone LF, in any mix (in UTF-16, at whole CR and LF code units).
// A line that an edit changes keeps its own line end; a line that an edit
// adds, or a last line that needs one, gets the file's own line end: the
// first one in the file, or CR LF when it has none.
//
// Memory: the document keeps the file's bytes and, unless the file is UTF-8
// without a mark (whose bytes are their own text), their text as UTF-8, at
// most three bytes for each byte read. Its line table holds one record per
// section header or key line and one per run of other lines between them
// (blank lines, comments, lines that are neither; a last line without a line
// end is a record of its own), never one per line. A header or key line takes
// at least two bytes (one as a last line) and a run at least one, so reading
// n bytes makes at most 2n/3 + 2 records of kRecordBytes each: the table
// takes at most kTableBytesPerByte bytes per byte read, plus kSpareRecords
// records (those two and its room to grow). A run of a million blank lines
// is one record.

#include "platform/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniDocument {
public:
    // The line table's bound: TableBytes() after reading n bytes is at most
    // kTableBytesPerByte * n + kSpareRecords * kRecordBytes.
    static constexpr std::size_t kRecordBytes = 24;
    static constexpr std::size_t kTableBytesPerByte = 16;
    static constexpr std::size_t kSpareRecords = 10;
    // The table's offsets are 32-bit: a document holds at most this many
    // bytes, read and written together (a file the program reads is at most
    // 1 MiB). FromBytes and WriteString throw std::length_error beyond it.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 30;

    // An empty document; written out it is UTF-8 without a byte-order mark,
    // lines ending in CR LF.
    IniDocument();
    // Parses a file's bytes; the encoding is detected (TextCodec::Detect).
    static IniDocument FromBytes(std::string_view bytes);

    // The value of `key` in `section`, or `defaultValue` when either is
    // missing. Names match without regard to case; blanks around the value and
    // one pair of enclosing single or double quotes are dropped; at most 2047
    // characters are returned. The first matching section and key count. A
    // section's name runs from "[" to the first "]", or to the end of the line
    // when it has none ("[Tolmar" names Tolmar), blanks around it dropped.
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

    // The bytes that the line table takes, room to grow included.
    std::size_t TableBytes() const { return lines_.capacity() * sizeof(Line); }

private:
    enum class Kind : unsigned char { Other, Section, Key };

    // One record of the line table: a section header line, a key line, or a
    // run of other lines. Its bytes lie in bytes_ and its text in the text
    // (one buffer each for the whole file rather than strings per line: a
    // listing reads thousands of profiles); a line that an edit changes or
    // adds gets fresh bytes and text at the ends of the buffers.
    struct Line {
        std::uint32_t rawBegin = 0;
        std::uint32_t rawSize = 0;     // line ends included
        // A header's or key's trimmed name, in the text.
        std::uint32_t nameBegin = 0;
        std::uint32_t nameSize = 0;
        // Where a key line's text ends, blanks after it dropped: its value
        // runs from after the "=" to here.
        std::uint32_t valueEnd = 0;
        // The bytes of the last line's end; 0 for a last line without one,
        // which is then a record of its own.
        std::uint8_t endSize = 0;
        Kind kind = Kind::Other;
    };
    static_assert(sizeof(Line) == kRecordBytes && kRecordBytes * 2 <= kTableBytesPerByte * 3,
                  "two records per three bytes stay within the table's bound");

    // The text as UTF-8: for a UTF-8 file without a mark its very bytes.
    std::string_view Text() const;
    void SplitLines();
    // Sets the kind and names of `line` from its text `text`, which starts at
    // `textBegin` in the text (its line end left out).
    static void Classify(Line &line, std::string_view text, std::size_t textBegin);
    std::string_view Name(const Line &line) const;
    std::string_view Value(const Line &line) const;

    // Index of the header line of the first section named `section`, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Throws std::length_error when the buffers cannot take `more` bytes.
    void CheckRoom(std::size_t more) const;
    // A line of `text` ending in `lineEnd` (already encoded); its bytes and
    // text are appended to the buffers. `lineEnd` must not point into bytes_.
    Line MakeLine(std::string_view text, std::string_view lineEnd);
    // Gives the line at `index` the file's line end when it has none.
    void EndLine(std::size_t index);

    TextEncoding encoding_ = TextEncoding::Utf8;
    std::string newline_;          // the line end that added lines get, encoded
    std::string bytes_;            // the file after its preamble, then changed lines
    std::string text_;             // the same as UTF-8, unless bytes_ is its own text
    std::vector<Line> lines_;
};
