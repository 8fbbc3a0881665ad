#include "platform/IniFile.h"

#include "platform/FileSystem.h"
#include "platform/FileUpdate.h"

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

EIniFileException IniFile::WriteError(const std::string &path, int error)
{
    return EIniFileException("Unable to write to " + path, error);
}

const IniDocument &IniFile::Document() const
{
    if (!document_) {
        std::string bytes;
        if (FileSystem::ReadRegularFile(fileName_, bytes) == FileSystem::ReadStatus::Ok)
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
    // Refuse bad input before the disk is touched at all.
    for (const auto &[key, value] : values)
        IniDocument::CheckEntry(section, key, value);
    std::optional<IniDocument> written;
    try {
        UpdateFile(fileName_, [&](std::string_view bytes) {
            IniDocument &document = written.emplace(IniDocument::FromBytes(bytes));
            for (const auto &[key, value] : values)
                document.WriteString(section, key, value);
            return std::optional<std::string>(document.ToBytes());
        });
    } catch (const FileUpdateError &e) {
        throw WriteError(fileName_, e.code().value());
    }
    document_ = std::move(written);
}
