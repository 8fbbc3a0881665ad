#pragma once

// An INI file on disk, in the manner of Windows private-profile files: opening
// touches nothing, reading a missing or unreadable file gives defaults, and
// every write replaces the file in one step under the folder's lock.

#include "platform/IniDocument.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A write that did not land; the message is "Unable to write to <path>".
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    using KeyValues = std::vector<std::pair<std::string, std::string>>;

    explicit IniFile(std::string fileName);

    const std::string &FileName() const { return fileName_; }

    // See IniDocument. The file is read at the first query and kept for the
    // life of this object (a reader lives for one step). An entry that is not
    // a regular file (a folder, a FIFO, a socket) reads as an empty file at
    // once, without blocking.
    std::string ReadString(const std::string &section, const std::string &ident,
                           const std::string &defaultValue) const;
    std::vector<std::string> ReadSection(const std::string &section) const;

    // One key, as WriteStrings with one pair.
    void WriteString(const std::string &section, const std::string &ident, const std::string &value);

    // Sets the keys of `section`, in order, in one atomic replacement of the
    // file, under the folder's lock, re-reading the file first so that a
    // change by another process is kept. The new content starts from the file
    // itself (a missing file counts as empty). Throws std::invalid_argument for
    // a value, key or section that holds a line break (nothing is written), and
    // EIniFileException "Unable to write to <path>" when the file cannot be
    // written (the file then stays as it was). A file whose permission bits
    // make it read-only is not written.
    void WriteStrings(const std::string &section, const KeyValues &values);

    // As WriteStrings, but the new content starts from `templateFile`'s text
    // instead of this file's: the empty path starts from nothing (the file is
    // written whole with these keys only), another path carries that file's
    // keys and sections over (a renamed profile). The file keeps its own mode
    // when it exists, else takes the template's.
    void WriteStringsFrom(const std::string &templateFile, const std::string &section,
                          const KeyValues &values);

private:
    const IniDocument &Document() const;
    // The write behind WriteStrings (templateFile null: start from the file
    // itself) and WriteStringsFrom.
    void Write(const std::string *templateFile, const std::string &section, const KeyValues &values);

    std::string fileName_;
    mutable std::optional<IniDocument> document_;
};
