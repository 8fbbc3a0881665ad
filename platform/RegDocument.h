#pragma once

// The per-user registry file in the text format of registry exports:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\TOLMAR\TOLMAR7]
//   "Tolmar7ActiveConfiguration"="/var/lib/Tolmar7/Tolmar7Connections/Config.ini"
//
// Key paths are full ("HKEY_CURRENT_USER\SOFTWARE\..."); key and value names
// match without regard to case. String values escape "\\" and "\"". Values
// of any other type (dword:, hex(…):, continued over several lines) and any
// line that is not understood are kept byte for byte and read as "not a string".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class RegDocument {
public:
    enum class ValueKind { Missing, String, Other };

    // An empty file: the header line and a blank line.
    RegDocument();
    // Parses UTF-8 text (a byte-order mark and CR LF line ends are accepted).
    // Never fails: what is not understood is kept as it stands.
    static RegDocument Parse(std::string_view text);

    // True when the file holds the key, or a key below it (which implies it,
    // as in the registry itself).
    bool HasKey(std::string_view keyPath) const;
    // Adds the key at the end of the file when it has no lines of its own.
    // Throws std::invalid_argument, changing nothing, for a path that a key
    // line cannot hold (empty, starting with "-", or holding CR, LF or NUL).
    void AddKey(std::string_view keyPath);

    // What the value `name` of the key is; Missing when the key or the value is.
    // The first occurrence of a key or value counts.
    ValueKind Kind(std::string_view keyPath, std::string_view name) const;
    // The text of a string value; the empty text for any other kind.
    std::string ReadString(std::string_view keyPath, std::string_view name) const;
    // Stores a string value, replacing the value of that name where it stands
    // (the name keeps its spelling there), else adding it after the last value
    // of its key; the key is added when missing. Throws std::invalid_argument,
    // changing nothing, for a name or text that holds CR, LF or NUL (the format
    // cannot hold them) or a key path that AddKey refuses.
    void WriteString(std::string_view keyPath, std::string_view name, std::string_view value);

    // The file's text: UTF-8, LF line ends; untouched lines (and a byte-order
    // mark) as they were read, line ends included.
    std::string ToText() const;

private:
    enum class LineKind {
        Other,          // header, comment, blank line or anything not understood
        Key,            // "[path]": the values below it belong to that key
        EndOfKey,       // "[-path]" or a broken key line: the values below belong to none
        Value,          // "name"=data or @=data
        Continuation,   // a further line of the value above, whose line ended in "\"
    };

    struct Line {
        std::string raw;                            // as read, without its line end
        std::string end;                            // "\n" or "\r\n"; a last line may lack it ("" or "\r")
        LineKind kind = LineKind::Other;
        std::string name;                           // the path of a key, the name of a value
        ValueKind valueKind = ValueKind::Missing;   // of a value line
        std::string text;                           // of a string value
    };

    static Line Classify(std::string raw, std::string end);
    // Indexes into lines_; npos when missing. A key's block runs from its
    // line up to the next key line; a value's entry spans its continuations.
    std::size_t FindKey(std::string_view keyPath) const;
    std::size_t BlockEnd(std::size_t keyLine) const;
    std::size_t FindValue(std::size_t keyLine, std::string_view name) const;
    std::size_t EntryEnd(std::size_t valueLine) const;
    // Inserts a line written by us, ending the line before it first if need be.
    void InsertLine(std::size_t at, std::string raw);

    std::string bom_;
    std::vector<Line> lines_;
};
