#include "platform/Registry.h"

#include "platform/FileSystem.h"
#include "platform/FileUpdate.h"
#include "platform/ShellFolders.h"

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// The user's own hive is the only root the file holds.
std::string RootName(RootKey)
{
    return "HKEY_CURRENT_USER";
}

bool HoldsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The key below the root without its leading and trailing "\"; nothing for
// the root itself, an empty part ("A\\B") or a line break, which no key
// of the file can have.
std::optional<std::string> KeyBelowRoot(std::string_view key)
{
    if (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    if (key.empty() || key.front() == '\\' || key.find("\\\\") != std::string_view::npos
        || HoldsLineBreakOrNul(key))
        return std::nullopt;
    return std::string(key);
}

// The file as it stands; anything that cannot be read counts as empty.
RegDocument ReadDocument(const std::string &path)
{
    std::string text;
    FileSystem::ReadRegularFile(path, text);
    return RegDocument::Parse(text);
}

// One read-modify-write of the file (FileUpdate). `change` returns whether
// there is anything to write. The document as it now stands is returned;
// ERegistryException, with the file as it was, on failure.
template <typename Change>
RegDocument UpdateDocument(const std::string &path, Change &&change)
{
    const std::string folder = FileSystem::ExtractFileDir(path);
    if (!FileSystem::ForceDirectories(folder))
        throw ERegistryException("Unable to create the folder " + folder, errno);
    RegDocument doc;
    try {
        UpdateFile(path, [&](std::string_view text) -> std::optional<std::string> {
            doc = RegDocument::Parse(text);
            if (!change(doc))
                return std::nullopt;
            return doc.ToText();
        });
    } catch (const FileUpdateError &e) {
        throw ERegistryException("Unable to write to " + e.path(), e.code().value());
    } catch (const std::invalid_argument &e) {
        throw ERegistryException(e.what());
    }
    return doc;
}

} // namespace

Registry::Registry() = default;

std::string Registry::FilePath()
{
    return ShellFolders::UserConfig() + "/Tolmar7/registry.reg";
}

std::string Registry::KeyPath() const
{
    return RootName(rootKey_) + "\\" + openKey_.value_or(std::string());
}

bool Registry::OpenKey(const std::string &key, bool canCreate)
{
    CloseKey();
    lastError_ = 0;
    std::optional<std::string> below = KeyBelowRoot(key);
    if (!below)
        return false;
    const std::string path = FilePath();
    const std::string keyPath = RootName(rootKey_) + "\\" + *below;

    RegDocument doc = ReadDocument(path);
    if (!doc.HasKey(keyPath)) {
        if (!canCreate)
            return false;
        try {
            doc = UpdateDocument(path, [&](RegDocument &d) {
                if (d.HasKey(keyPath))
                    return false;   // another copy of the program made it meanwhile
                d.AddKey(keyPath);
                return true;
            });
        } catch (const ERegistryException &e) {
            lastError_ = e.Error();
            return false;
        }
    }
    openKey_ = std::move(below);
    snapshot_ = std::move(doc);
    return true;
}

void Registry::CloseKey()
{
    openKey_.reset();
    snapshot_ = RegDocument();
}

bool Registry::ValueExists(const std::string &name) const
{
    return openKey_ && snapshot_.Kind(KeyPath(), name) != RegDocument::ValueKind::Missing;
}

std::string Registry::ReadString(const std::string &name) const
{
    if (!openKey_)
        throw ERegistryException("No registry key is open");
    if (snapshot_.Kind(KeyPath(), name) == RegDocument::ValueKind::Other)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return snapshot_.ReadString(KeyPath(), name);
}

void Registry::WriteString(const std::string &name, const std::string &value)
{
    if (!openKey_)
        throw ERegistryException("No registry key is open");
    // Refused before anything on disk is touched.
    if (HoldsLineBreakOrNul(name) || HoldsLineBreakOrNul(value))
        throw ERegistryException("Failed to set data for '" + name + "': line break in the text");
    const std::string keyPath = KeyPath();
    // The key is added again when another process has removed it meanwhile.
    snapshot_ = UpdateDocument(FilePath(), [&](RegDocument &doc) {
        doc.WriteString(keyPath, name, value);
        return true;
    });
}
