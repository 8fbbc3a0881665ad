#include "store/sysSchemeListManager.h"

#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/LockDeadline.h"
#include "platform/TextCase.h"
#include "store/PointerTarget.h"
#include "store/ProfileFormat.h"
#include "store/ProfileName.h"
#include "store/UCommonFunctions.h"

#include <cerrno>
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

} // namespace

TSysSchemeListManager::TSysSchemeListManager(const std::string &workDirrectory)
{
    InitStore();
    _path = FileSystem::ExtractFileDir(workDirrectory);
    _configurationDir = SharedProfileFolder();
    _configurationDirOld = GetUserAppDataFolder() + "/Tolmar7";
    // Whether the folder could be made is not asked: without it the list
    // stays empty and a save reports that it cannot write.
    if (!FileSystem::GetPathInfo(_configurationDir).IsDirectory())
        FileSystem::ForceDirectories(_configurationDir);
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

    Field &fileName = table.FieldByName(PF::kFileName);
    Field &regNode = table.FieldByName(PF::kRegNode);
    Field &servAddr = table.FieldByName(PF::kServAddr);
    Field &eventEvAddr = table.FieldByName(PF::kEventEvAddr);
    Field &eventPort = table.FieldByName(PF::kEventPort);
    Field &schemeName = table.FieldByName(PF::kSchemeName);
    Field &schemeNameDisplay = table.FieldByName(PF::kSchemeNameDisplay);

    for (const std::string &name : FileSystem::FindFiles(folder, PF::kExtension)) {
        const ScopeExit release([this] { iniFile.reset(); });
        const IniFile &reader = iniFile.emplace(folder + "/" + name);
        const std::size_t n = reader.ReadSection(PF::kSection).size();
        if (n == 0)
            continue;
        table.Append();
        fileName.SetAsString(folder + "/" + name);
        // Which columns are read depends on how many keys the section has,
        // not on which: a profile of ours has all five, and other programs of
        // the product read the columns by this same rule.
        if (n >= 1)
            regNode.SetAsString(reader.ReadString(PF::kSection, PF::kRegNode, ""));
        if (n >= 2)
            servAddr.SetAsString(reader.ReadString(PF::kSection, PF::kServAddr, ""));
        if (n >= 3)
            eventEvAddr.SetAsString(reader.ReadString(PF::kSection, PF::kEventEvAddr, ""));
        if (n >= 4)
            eventPort.SetAsString(reader.ReadString(PF::kSection, PF::kEventPort, ""));
        if (n >= 5) {
            std::string scheme = reader.ReadString(PF::kSection, PF::kSchemeName, "");
            schemeNameDisplay.SetAsString(scheme + " - " + TrimFileExtension(name));
            schemeName.SetAsString(std::move(scheme));
        }
        table.Post();
    }
}

// ---- Migration -----------------------------------------------------------

bool TSysSchemeListManager::MigrationDue() const
{
    return CountIniFiles(_configurationDir) <= 0;
}

MigrationResult TSysSchemeListManager::SetUpConfigurationDirrectory(const std::string & /*name*/)
{
    MigrationResult result;
    const std::string legacyFolder = _configurationDirOld + "/" + kConnectionsFolder + "/";
    if (DirList.empty())
        GetDirectoryConfigurationList(legacyFolder);
    if (DirList.empty())
        return result;
    const LockDeadline deadline;
    // A copy that fails is passed over: the others still come across.
    for (const std::string &name : DirList) {
        if (FileSystem::CopyFileReplacing(legacyFolder + name, _configurationDir + "/" + name))
            result.copied.push_back(name);
        else
            result.failed.push_back(name);
    }
    result.activated = SetActiveScheme(kMigratedActive) == 0;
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
    MemTable &table = *_ConfigurationList;
    if (table.RecordCount() == 0)
        return {};
    table.First();
    return table.FieldByName(PF::kFileName).AsString();
}
