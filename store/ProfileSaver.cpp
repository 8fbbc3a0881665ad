#include "store/ProfileSaver.h"

#include "platform/FileSystem.h"
#include "platform/FileUpdate.h"
#include "platform/FolderLock.h"
#include "platform/IniDocument.h"
#include "platform/IniFile.h"
#include "store/ProfileFormat.h"
#include "store/ProfileName.h"

#include <stdexcept>
#include <utility>
#include <vector>

using FileSystem::PathInfo;

FileSystem::FileAttributes SharedProfileAttributes(int mode)
{
    FileSystem::FileAttributes attributes;
    attributes.mode = mode >= 0 ? mode : kProfileMode;
    attributes.atLeast = kProfileMode;
    return attributes;
}

namespace {

using KeyValues = std::vector<std::pair<const char *, const std::string *>>;

// The five keys in the order a save writes them.
KeyValues Keys(const ConnectionProfile &profile)
{
    static const std::string regNode = ProfileFormat::kRegNodeValue;
    return {
        {ProfileFormat::kRegNode, &regNode},
        {ProfileFormat::kServAddr, &profile.serverAddress},
        {ProfileFormat::kEventEvAddr, &profile.eventAddress},
        {ProfileFormat::kEventPort, &profile.eventPort},
        {ProfileFormat::kSchemeName, &profile.schemeName},
    };
}

// `base` with the five keys set: each where it stands, or at the end of the section.
std::string WithKeys(std::string_view base, const ConnectionProfile &profile)
{
    IniDocument document = IniDocument::FromBytes(base);
    for (const auto &[key, value] : Keys(profile))
        document.WriteString(ProfileFormat::kSection, key, *value);
    return document.ToBytes();
}

// The bits a profile gets from the file it replaces or came from; as root,
// a save also keeps that file's owner, so a user's profile stays the user's.
FileSystem::FileAttributes AttributesLike(const PathInfo &file)
{
    FileSystem::FileAttributes attributes = SharedProfileAttributes(file.mode);
    if (file.Exists()) {
        attributes.owner = file.owner;
        attributes.group = file.group;
    }
    return attributes;
}

// ReadForUpdate, reporting a refusal as the failure to write `reported`.
std::string ReadOrRefuse(const std::string &path, const std::string &reported)
{
    try {
        return ReadForUpdate(path);
    } catch (const FileUpdateError &e) {
        throw IniFile::WriteError(reported, e.code().value());
    }
}

void CheckWritableOrRefuse(const std::string &path)
{
    try {
        CheckWritable(path);
    } catch (const FileUpdateError &e) {
        throw IniFile::WriteError(path, e.code().value());
    }
}

void Replace(const std::string &path, std::string_view bytes, const FileSystem::FileAttributes &attributes)
{
    try {
        FileSystem::ReplaceFileAtomically(path, bytes, attributes);
    } catch (const std::system_error &e) {
        throw IniFile::WriteError(path, e.code().value());
    }
}

} // namespace

void SaveConsent::Allow(SaveConflict conflict)
{
    switch (conflict) {
    case SaveConflict::None:
        break;
    case SaveConflict::NameTaken:
        replaceOther = true;
        break;
    case SaveConflict::DeletedElsewhere:
        recreateDeleted = true;
        break;
    case SaveConflict::ChangedElsewhere:
        overwriteChanged = true;
        break;
    }
}

ProfileSaver::ProfileSaver(std::string folder) : folder_(std::move(folder)) {}

void ProfileSaver::Check(const ConnectionProfile &profile)
{
    CheckConnectionName(profile.name);
    for (const auto &[key, value] : Keys(profile)) {
        // The section and the keys are ours, so only the value can be refused.
        try {
            IniDocument::CheckEntry(ProfileFormat::kSection, key, *value);
        } catch (const std::invalid_argument &) {
            throw std::invalid_argument(std::string("Значение ") + key + " соединения «" + profile.name
                                        + "» не может содержать перевод строки или нулевой символ.");
        }
    }
}

bool ProfileSaver::Changes(const StoredProfile &stored, const ConnectionProfile &profile)
{
    return profile.name != stored.profile.name || WithKeys(stored.bytes, profile) != stored.bytes;
}

SaveResult ProfileSaver::Save(const SaveRequest &request, const SaveConsent &consent) const
{
    const ConnectionProfile &profile = request.profile;
    // What can never be saved is told before any question is asked.
    Check(profile);

    const std::string target = folder_ + "/" + ProfileFileName(profile.name);
    // What the checks below see is what the writes after them change.
    const FolderLock lock(folder_);
    const PathInfo targetInfo = FileSystem::GetPathInfo(target);
    const bool targetTaken = targetInfo.Exists() && !targetInfo.IsDirectory();

    if (request.originalPath.empty()) {
        if (targetTaken && !consent.replaceOther)
            return {SaveConflict::NameTaken, {}};
        // A FIFO, a folder or a read-only profile under the name is never replaced.
        ReadOrRefuse(target, target);
        CheckWritableOrRefuse(target);
        Replace(target, WithKeys({}, profile), AttributesLike(targetInfo));
        return {SaveConflict::None, target};
    }

    const std::string &original = request.originalPath;
    const PathInfo originalInfo = FileSystem::GetPathInfo(original);
    const bool inPlace = target == original || targetInfo.SameFileAs(originalInfo);
    if (!inPlace && targetTaken && !consent.replaceOther)
        return {SaveConflict::NameTaken, {}};

    // The edited profile as it stands now.
    std::string current;
    if (!originalInfo.Exists() && request.originalBytes) {
        if (!consent.recreateDeleted)
            return {SaveConflict::DeletedElsewhere, {}};
        current = *request.originalBytes;
    } else {
        current = ReadOrRefuse(original, inPlace ? original : target);
        if (request.originalBytes && current != *request.originalBytes && !consent.overwriteChanged)
            return {SaveConflict::ChangedElsewhere, {}};
    }

    if (inPlace) {
        CheckWritableOrRefuse(original);
        Replace(original, WithKeys(current, profile), AttributesLike(originalInfo));
        return {SaveConflict::None, original};
    }

    // A rename: the new profile lands first, carrying over what the editor
    // does not show (or, when another profile has the name, keeping that
    // one's own); the old one goes only after that.
    const std::string targetBefore = ReadOrRefuse(target, target);
    CheckWritableOrRefuse(target);
    Replace(target, WithKeys(targetTaken ? targetBefore : current, profile),
            AttributesLike(targetTaken ? targetInfo : originalInfo));
    int error = 0;
    if (!FileSystem::DeleteFile(original, &error) && FileSystem::GetPathInfo(original).EntryExists()) {
        // The old profile may not be removed (in the shared folder, another
        // user's): the connection would be listed twice. The target goes
        // back to what it was, and the profile that stays is reported.
        if (targetTaken) {
            FileSystem::FileAttributes before;
            before.mode = targetInfo.mode;
            before.owner = targetInfo.owner;
            before.group = targetInfo.group;
            try {
                FileSystem::ReplaceFileAtomically(target, targetBefore, before);
            } catch (const std::system_error &) {
                // It stays as the rename left it; the error below still tells.
            }
        } else {
            FileSystem::DeleteFile(target);
        }
        throw IniFile::WriteError(original, error);
    }
    return {SaveConflict::None, target};
}
