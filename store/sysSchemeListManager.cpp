#include "store/sysSchemeListManager.h"

#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/LockDeadline.h"
#include "platform/TextCase.h"
#include "store/CatalogueRow.h"
#include "store/FolderTrust.h"
#include "store/PointerTarget.h"
#include "store/ProfileFormat.h"
#include "store/ProfileName.h"
#include "store/UCommonFunctions.h"

#include <cerrno>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace PF = ProfileFormat;

namespace {

const char *const kConnectionsFolder = "Tolmar7Connections";
const char *const kMigratedActive = "Config.ini";

// Runs a step's clean-up however the step ends.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    F f_;
};

void AddCatalogueField(MemTable *table, const std::string &name, TFieldType dataType)
{
    if (!table || name.empty())
        return;
    Field &field = table->CreateField(table->AddFieldDef(name, dataType));
    if (dataType == TFieldType::ftString)
        field.SetSize(3000);
}

bool OwnedByUserOrRoot(const std::string &path)
{
    const FileSystem::PathInfo info = FileSystem::GetPathInfo(path);
    return info.Exists() && (info.owner == 0 || info.owner == ::geteuid());
}

} // namespace

TSysSchemeListManager::TSysSchemeListManager(const std::string &workDirrectory)
{
    InitStore();
    _path = FileSystem::ExtractFileDir(workDirrectory);
    _configurationDir = SharedProfileFolder();
    _configurationDirOld = GetUserAppDataFolder() + "/Tolmar7";
    // Made as the installer makes it, whatever the umask: every user may add
    // a profile, only its owner may remove it. Whether the folder could be
    // made is not asked: without it the list stays empty and a save reports
    // that it cannot write.
    if (!FileSystem::GetPathInfo(_configurationDir).IsDirectory()
        && FileSystem::ForceDirectories(FileSystem::ExtractFileDir(_configurationDir), 0755))
        FileSystem::ForceDirectories(_configurationDir, 01777);
}

std::string TSysSchemeListManager::SharedProfileFolder()
{
    return GetCommonAppDataFolder() + "/Tolmar7/" + kConnectionsFolder;
}

TSysSchemeListManager::TSysSchemeListManager(const std::string &workDirrectory,
                                             const std::string &configurationDir)
{
    InitStore();
    _path = FileSystem::ExtractFileDir(workDirrectory);
    _configurationDir = configurationDir;
}

TSysSchemeListManager::~TSysSchemeListManager()
{
    _ConfigurationList.reset();
    DirList.clear();
    reg.reset();
}

void TSysSchemeListManager::InitStore()
{
    DirList.clear();
    reg = std::make_unique<Registry>();
    reg->SetRootKey(RootKey::HKEY_CURRENT_USER);
    _projectPath = "\\SOFTWARE\\TOLMAR\\TOLMAR7";
    _ConfigurationList = std::make_unique<MemTable>();
    for (const char *name : {PF::kFileName, PF::kRegNode, PF::kServAddr, PF::kEventEvAddr, PF::kEventPort,
                             PF::kSchemeName, PF::kSchemeNameDisplay})
        AddCatalogueField(_ConfigurationList.get(), name, TFieldType::ftString);
}

ActivePointer TSysSchemeListManager::Pointer()
{
    return ActivePointer(*reg, _projectPath);
}

// ---- Listing -------------------------------------------------------------

void TSysSchemeListManager::GetDirectoryConfigurationList(const std::string &path)
{
    const std::string folder = path.empty() ? _path : path;
    DirList.clear();
    for (const std::string &name : FileSystem::FindFiles(folder, PF::kExtension)) {
        const ScopeExit release([this] { iniFile.reset(); });
        if (!iniFile.emplace(folder + "/" + name).ReadSection(PF::kSection).empty())
            DirList.push_back(name);
    }
}

void TSysSchemeListManager::GetDirectoryConfigurationListExt(const std::string &path)
{
    const std::string folder = path.empty() ? _configurationDir : path;
    MemTable &table = *_ConfigurationList;
    table.Close();
    table.Open();
    table.DisableControls();
    // However the listing ends, the views are never left disabled.
    const ScopeExit finish([&table] {
        table.First();
        table.EnableControls();
    });
    for (const std::string &name : FileSystem::FindFiles(folder, PF::kExtension)) {
        std::optional<std::vector<std::string>> row = ReadRow(folder, name);
        if (!row)
            continue;
        table.Append();
        for (int column = 0; column < table.FieldCount(); ++column)
            table.Fields(column).SetAsString(std::move((*row)[static_cast<std::size_t>(column)]));
        table.Post();
    }
}

std::optional<std::vector<std::string>> TSysSchemeListManager::ReadRow(const std::string &folder,
                                                                      const std::string &name)
{
    const ScopeExit release([this] { iniFile.reset(); });
    try {
        return ReadCatalogueRow(iniFile.emplace(folder + "/" + name), folder, name);
    } catch (const std::exception &) {
        // Whatever one entry holds, it never costs the others their place.
        return std::nullopt;
    }
}

void TSysSchemeListManager::RefreshProfiles(const std::vector<std::string> &names)
{
    MemTable &table = *_ConfigurationList;
    if (!table.Active()) {
        GetDirectoryConfigurationListExt("");
        return;
    }
    for (const std::string &name : names) {
        if (name.find('/') != std::string::npos || !TextCase::EndsWithNoCase(name, PF::kExtension))
            continue;
        std::optional<std::vector<std::string>> row = ReadRow(_configurationDir, name);
        bool listed = false;
        const int at = CataloguePlace(table, name, listed);
        if (row && listed) {
            if (table.RowValues(at) != *row)
                table.UpdateRow(at, std::move(*row));
        } else if (row) {
            table.InsertRow(at, std::move(*row));
        } else if (listed) {
            table.DeleteRow(at);
        }
    }
}

// ---- Migration -----------------------------------------------------------

bool TSysSchemeListManager::MigrationDue()
{
    // Once copied in, the old profiles never come back: not even after the
    // user has deleted every connection.
    return CountIniFiles(_configurationDir) <= 0 && !Pointer().MigrationRecorded();
}

MigrationResult TSysSchemeListManager::SetUpConfigurationDirrectory(const std::string & /*name*/)
{
    MigrationResult result;
    const std::string legacyFolder = _configurationDirOld + "/" + kConnectionsFolder + "/";
    if (DirList.empty())
        GetDirectoryConfigurationList(legacyFolder);
    if (DirList.empty() || !FolderProblem().empty())
        return result;
    const LockDeadline deadline;
    // A copy that fails is passed over: the others still come across.
    for (const std::string &name : DirList) {
        const std::string source = legacyFolder + name;
        if (FileSystem::CopyFileReplacing(source, _configurationDir + "/" + name,
                                          SharedProfileAttributes(FileSystem::GetPathInfo(source).mode)))
            result.copied.push_back(name);
        else
            result.failed.push_back(name);
    }
    // Only a "Config.ini" that this copy wrote, or one of the user's or
    // root's: another user's file of that name (made between the copies, or
    // standing in the way of ours) must never become this user's connection.
    std::string config;
    for (const std::string &name : result.copied)
        if (config.empty() && TextCase::EqualsNoCase(name, kMigratedActive))
            config = name;
    if (config.empty()) {
        const std::string found = FileSystem::FindNameNoCase(_configurationDir, kMigratedActive);
        if (!found.empty() && OwnedByUserOrRoot(_configurationDir + "/" + found))
            config = found;
    }
    result.activated = !config.empty() && SetActiveScheme(config) == 0;
    if (!result.copied.empty())
        Pointer().RecordMigration();
    return result;
}

// ---- The active connection pointer ----------------------------------------

int TSysSchemeListManager::SetActiveScheme(const std::string &Filename)
{
    return SetActivePointer(Filename).code;
}

PointerWrite TSysSchemeListManager::SetActivePointer(const std::string &Filename)
{
    // A bare file name only: anything with a separator names no profile.
    if (Filename.find('/') != std::string::npos)
        return {-1, {}};
    // Profiles written on Windows may differ in letter case from the name
    // asked for; Windows would have found them. Only a regular file can be a
    // profile: other programs of the product open the active one to read it,
    // and a FIFO there would hold them up.
    const std::string name = FileSystem::FindNameNoCase(_configurationDir, Filename);
    if (name.empty() || !FileSystem::GetPathInfo(_configurationDir + "/" + name).IsFile())
        return {-1, {}};
    return Pointer().Write(FileSystem::Trim(_configurationDir + "/" + name));
}

std::string TSysSchemeListManager::GetActiveScheme(int &errorcode)
{
    errorcode = 0;
    const std::string result = Pointer().Read();
    if (!FileSystem::FileExists(result))
        errorcode = -1;
    return result;
}

std::string TSysSchemeListManager::GetActiveParamName(const std::string &paramname, int &errorcode)
{
    errorcode = 0;
    const std::string path = Pointer().Read();
    if (!FileSystem::FileExists(path)) {
        errorcode = -1;
        return {};
    }
    return IniFile(path).ReadString(PF::kSection, paramname, "");
}

std::string TSysSchemeListManager::GetActiveSchemeName(int &errorcode)
{
    return GetActiveParamName(PF::kSchemeName, errorcode);
}

std::string TSysSchemeListManager::GetActiveSchemeCaption(int &errorcode)
{
    errorcode = 0;
    const std::string path = Pointer().Read();
    const std::string scheme = GetActiveParamName(PF::kSchemeName, errorcode);
    return scheme + " - " + TrimFileExtension(FileSystem::ExtractFileName(path));
}

PointerWrite TSysSchemeListManager::ActivateProfile(const std::string &path)
{
    const LockDeadline deadline;
    return SetActivePointer(FileSystem::ExtractFileName(path));
}

bool TSysSchemeListManager::IsActiveProfile(const std::string &path)
{
    int errorcode = 0;
    const std::string pointer = GetActiveScheme(errorcode);
    return PointerTarget(pointer).Names(path);
}

// ---- Profiles ------------------------------------------------------------

std::string TSysSchemeListManager::ProfilePath(const std::string &connectionName) const
{
    return _configurationDir + "/" + ProfileFileName(connectionName);
}

bool TSysSchemeListManager::ConnectionNameTaken(const std::string &connectionName) const
{
    return FileSystem::GetPathInfo(ProfilePath(connectionName)).EntryExists();
}

std::optional<StoredProfile> TSysSchemeListManager::LoadProfile(const std::string &path) const
{
    StoredProfile stored;
    if (FileSystem::ReadRegularFile(path, stored.bytes) != FileSystem::ReadStatus::Ok)
        return std::nullopt;
    const IniDocument document = IniDocument::FromBytes(stored.bytes);
    auto read = [&document](const char *key) { return document.ReadString(PF::kSection, key, ""); };
    stored.path = path;
    stored.owner = FileSystem::GetPathInfo(path).owner;
    stored.regNode = read(PF::kRegNode);
    stored.profile.name = ConnectionNameOf(path);
    stored.profile.schemeName = read(PF::kSchemeName);
    stored.profile.serverAddress = read(PF::kServAddr);
    stored.profile.eventAddress = read(PF::kEventEvAddr);
    stored.profile.eventPort = read(PF::kEventPort);
    return stored;
}

SaveResult TSysSchemeListManager::SaveProfile(const SaveRequest &request, const SaveConsent &consent)
{
    const LockDeadline deadline;
    if (const std::string problem = FolderProblem(); !problem.empty())
        throw std::runtime_error(problem);
    return ProfileSaver(_configurationDir).Save(request, consent);
}

std::string TSysSchemeListManager::AddScheme(const std::string &connectionName, const std::string &schemename,
                                             const std::string &appServerAddress,
                                             const std::string &eventerServerAddress,
                                             const std::string &eventerServerPort, const std::string &fpath)
{
    SaveConsent consent;
    consent.replaceOther = true;
    return SaveProfile({{connectionName, schemename, appServerAddress, eventerServerAddress, eventerServerPort},
                        fpath, std::nullopt},
                       consent)
        .path;
}

DeleteResult TSysSchemeListManager::DeleteProfile(const std::string &path)
{
    const LockDeadline deadline;
    DeleteResult result;
    int errorcode = 0;
    const std::string pointer = GetActiveScheme(errorcode);
    // The pointer moves only when its profile goes, or when it already named
    // no profile at all.
    const bool moveActive = errorcode != 0 || PointerTarget(pointer).Names(path);

    if (!path.empty()) {
        if (result.error = FolderProblem(); !result.error.empty())
            return result;
        int error = 0;
        {
            const FolderLock lock(FileSystem::ExtractFileDir(path));
            FileSystem::DeleteFile(path, &error);
        }
        if (error == ENOENT) {
            result.alreadyGone = true;
        } else if (error != 0) {
            result.error = "Не удалось удалить соединение «" + ConnectionNameOf(path) + "»:\n" + ErrorText(error);
            return result;
        }
    }
    GetDirectoryConfigurationListExt("");
    if (!moveActive) {
        result.activeScheme = pointer;
        return result;
    }
    result.activeScheme = FirstProfileLeft();
    // With no profile left, the pointer keeps what it held.
    result.pointer = SetActivePointer(FileSystem::ExtractFileName(result.activeScheme));
    result.pointerMoved = result.pointer.Written();
    return result;
}

std::string TSysSchemeListManager::FirstProfileLeft() const
{
    // The first of the user's or root's profiles; anybody can put a profile
    // of their own first in the list ("0000.ini"), and it must not become
    // this user's connection by a delete. Another user's only when there is
    // no other.
    MemTable &table = *_ConfigurationList;
    std::string first;
    for (table.First(); !table.Eof(); table.Next()) {
        std::string path = table.FieldByName(PF::kFileName).AsString();
        if (OwnedByUserOrRoot(path))
            return path;
        if (first.empty())
            first = std::move(path);
    }
    return first;
}

void TSysSchemeListManager::RemoveLeftovers()
{
    // A minute is far longer than any write of ours takes.
    constexpr std::chrono::seconds kMinimumAge{60};
    FileSystem::RemoveStaleTemporaryFiles(_configurationDir, kMinimumAge);
    FileSystem::RemoveStaleTemporaryFiles(FileSystem::ExtractFileDir(Registry::FilePath()), kMinimumAge);
}

std::string TSysSchemeListManager::FolderProblem() const
{
    return FolderTrustProblem(_configurationDir);
}
