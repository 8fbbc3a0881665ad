#pragma once

// An INI file on disk, in the manner of Windows private-profile files: opening
// touches nothing, reading a missing or unreadable file gives defaults, and
// every write is one read-modify-write of the file (FileUpdate).

#include "platform/IniDocument.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A write that did not land; the message is "Unable to write to <path>", and
// Error() the errno value behind it (0 when none is known).
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const std::string &message, int error = 0)
        : std::runtime_error(message), error_(error)
    {
    }
    int Error() const { return error_; }

private:
    int error_;
};

class IniFile {
public:
    using KeyValues = std::vector<std::pair<std::string, std::string>>;

    explicit IniFile(std::string fileName);

    const std::string &FileName() const { return fileName_; }

    // See IniDocument. The file is read at the first query and kept for the
    // life of this object (a reader lives for one step). What cannot be read
    // as a file (a folder, a FIFO, a file over the read limit, one we may not
    // read) reads as an empty file, at once, without blocking.
    std::string ReadString(const std::string &section, const std::string &ident,
                           const std::string &defaultValue) const;
    std::vector<std::string> ReadSection(const std::string &section) const;

    // One key, as WriteStrings with one pair.
    void WriteString(const std::string &section, const std::string &ident, const std::string &value);

    // Sets the keys of `section`, in order, in one read-modify-write of the
    // file (FileUpdate: a missing file starts empty; what it refuses is not
    // written). Throws std::invalid_argument for a value, key or section that
    // IniDocument refuses (nothing is written), and EIniFileException "Unable
    // to write to <path>" when the file cannot be written (it then stays as it was).
    void WriteStrings(const std::string &section, const KeyValues &values);

    // "Unable to write to <path>", for the reason `error`.
    static EIniFileException WriteError(const std::string &path, int error = 0);

private:
    const IniDocument &Document() const;

    std::string fileName_;
    mutable std::optional<IniDocument> document_;
};
