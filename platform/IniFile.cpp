#include "platform/IniFile.h"

#include "platform/FileSystem.h"
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

EIniFileException WriteError(const std::string &path)
{
    return EIniFileException("Unable to write to " + path);
}

// Whether an existing entry may be replaced: a regular file whose permission
// bits let us write it. A read-only profile stays as it is, as on Windows,
// even though the folder would let us rename over it.
bool MayReplace(const std::string &path)
{
    return FileSystem::IsRegularFile(path) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The document an edit starts from: a missing file is an empty one. False for
// an entry that exists but cannot be read as a file, so that a write never
// replaces text that it could not see.
bool LoadForEdit(const std::string &path, IniDocument &document)
{
    std::string bytes;
    if (FileSystem::ReadRegularFile(path, bytes)) {
        document = IniDocument::FromBytes(bytes);
        return true;
    }
    if (FileSystem::FileMode(path) >= 0)
        return false;
    document = IniDocument();
    return true;
}

} // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

const IniDocument &IniFile::Document() const
{
    if (!document_) {
        // A missing file, a folder, a FIFO or a file we may not read all read
        // as an empty file, at once.
        std::string bytes;
        if (FileSystem::ReadRegularFile(fileName_, bytes))
            document_ = IniDocument::FromBytes(bytes);
        else
            document_.emplace();
    }
    return *document_;
}

std::string IniFile::ReadString(const std::string &section, const std::string &ident,
                                const std::string &defaultValue) const
{
    return Document().ReadString(section, ident, defaultValue);
}

std::vector<std::string> IniFile::ReadSection(const std::string &section) const
{
    return Document().ReadSection(section);
}

void IniFile::WriteString(const std::string &section, const std::string &ident, const std::string &value)
{
    WriteStrings(section, {{ident, value}});
}

void IniFile::WriteStrings(const std::string &section, const KeyValues &values)
{
    Write(nullptr, section, values);
}

void IniFile::WriteStringsFrom(const std::string &templateFile, const std::string &section,
                               const KeyValues &values)
{
    Write(&templateFile, section, values);
}

void IniFile::Write(const std::string *templateFile, const std::string &section, const KeyValues &values)
{
    // Refuse bad input before the disk is touched at all.
    for (const auto &[key, value] : values)
        IniDocument::CheckEntry(section, key, value);
    if (fileName_.empty())
        throw WriteError(fileName_);

    // Held until the new file is in place, so that the file we re-read is the
    // one we replace and a concurrent writer's change is not lost.
    const FolderLock lock(FileSystem::ExtractFileDir(fileName_));
    int mode = FileSystem::FileMode(fileName_);
    if (mode >= 0 && !MayReplace(fileName_))
        throw WriteError(fileName_);

    IniDocument document;
    if (!templateFile) {
        if (!LoadForEdit(fileName_, document))
            throw WriteError(fileName_);
    } else if (!templateFile->empty()) {
        if (!LoadForEdit(*templateFile, document))
            throw WriteError(fileName_);
        if (mode < 0)
            mode = FileSystem::FileMode(*templateFile);
    }
    for (const auto &[key, value] : values)
        document.WriteString(section, key, value);

    try {
        FileSystem::ReplaceFileAtomically(fileName_, document.ToBytes(), mode);
    } catch (const std::system_error &) {
        throw WriteError(fileName_);
    }
    document_ = std::move(document);
}
