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

#include <string>
#include <string_view>
#include <vector>

class RegDocument {
public:
    enum class ValueKind { Missing, String, Other };

    // An empty file: the header line only.
    RegDocument();
    // Parses UTF-8 text (a byte-order mark and CR LF line ends are accepted).
    // Never fails: what is not understood is kept as it stands.
    static RegDocument Parse(std::string_view text);

    bool HasKey(std::string_view keyPath) const;
    // Adds the key at the end of the file when it is missing.
    void AddKey(std::string_view keyPath);

    // What the value `name` of the key is; Missing when the key or the value is.
    // The first occurrence of a key or value counts.
    ValueKind Kind(std::string_view keyPath, std::string_view name) const;
    // The text of a string value; the empty text for any other kind.
    std::string ReadString(std::string_view keyPath, std::string_view name) const;
    // Stores a string value, replacing the value of that name where it stands,
    // else adding it at the end of its key; the key is added when missing.
    // Throws std::invalid_argument, changing nothing, for a name or text that
    // holds CR, LF or NUL (the format cannot hold them).
    void WriteString(std::string_view keyPath, std::string_view name, std::string_view value);

    // The file's text: UTF-8, LF line ends; untouched lines as they were read.
    std::string ToText() const;

private:
    struct Line {
        std::string raw;   // as read, without its line end
    };
    std::vector<Line> lines_;
};
