#include "store/sysSchemeListManager.h"

#include "platform/FileSystem.h"
#include "store/UCommonFunctions.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

const char *const kSection = "Tolmar";
const char *const kPointerValue = "Tolmar7ActiveConfiguration";
const char *const kConnectionsFolder = "Tolmar7Connections";
// A profile's file name is its connection name and this.
constexpr std::string_view kExtension = ".ini";
// The longest file name, in bytes, that the file systems of Linux take (NAME_MAX).
constexpr std::size_t kMaxFileName = 255;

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

// A connection name becomes a file name in the shared folder: it must never
// be able to name anything else.
void CheckConnectionName(const std::string &name)
{
    if (name.empty())
        throw std::invalid_argument("Название соединения не задано.");
    if (name == "." || name == "..")
        throw std::invalid_argument("Название соединения «" + name + "» не может быть именем файла.");
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\')
            throw std::invalid_argument("Название соединения не может содержать символы «/» и «\\».");
        // C0 controls, DEL, and the C1 controls U+0080..U+009F (0xC2 0x80..0x9F).
        const bool c1 = c == 0xC2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80;
        if (c < 0x20 || c == 0x7F || c1)
            throw std::invalid_argument("Название соединения не может содержать управляющие символы.");
    }
    // The profile's file name is the name and ".ini"; a longer one than a
    // file system takes would only fail at the disk, after the folder lock.
    if (name.size() + kExtension.size() > kMaxFileName)
        throw std::invalid_argument("Название соединения слишком длинное: имя файла профиля не может быть длиннее "
                                    + std::to_string(kMaxFileName) + " байт.");
}

} // namespace

TSysSchemeListManager::TSysSchemeListManager(const std::string &workDirrectory)
{
    InitStore();
    _path = FileSystem::ExtractFileDir(workDirrectory);
    _configurationDir = GetCommonAppDataFolder() + "/Tolmar7";
    _configurationDirOld = GetUserAppDataFolder() + "/Tolmar7";
    // Whether the folder could be made is not asked: without it the list
    // stays empty and a save reports that it cannot write.
    if (!FileSystem::DirectoryExists(_configurationDir + "/" + kConnectionsFolder))
        FileSystem::ForceDirectories(_configurationDir + "/" + kConnectionsFolder);
    _configurationDir += std::string("/") + kConnectionsFolder;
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
    for (const char *name : {"FILENAME", "RegNode", "ServAddr", "EventEvAddr", "EventPort",
                             "SchemeName", "SchemeNameDisplay"})
        AddCatalogueField(_ConfigurationList.get(), name, TFieldType::ftString);
}

void TSysSchemeListManager::GetDirectoryConfigurationList(const std::string &path)
{
    const std::string folder = path.empty() ? _path : path;
    DirList.clear();
    for (const std::string &name : FileSystem::FindFiles(folder, ".ini")) {
        const ScopeExit release([this] { iniFile.reset(); });
        if (!iniFile.emplace(folder + "/" + name).ReadSection(kSection).empty())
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

    Field &fileName = table.FieldByName("FILENAME");
    Field &regNode = table.FieldByName("RegNode");
    Field &servAddr = table.FieldByName("ServAddr");
    Field &eventEvAddr = table.FieldByName("EventEvAddr");
    Field &eventPort = table.FieldByName("EventPort");
    Field &schemeName = table.FieldByName("SchemeName");
    Field &schemeNameDisplay = table.FieldByName("SchemeNameDisplay");

    for (const std::string &name : FileSystem::FindFiles(folder, ".ini")) {
        const ScopeExit release([this] { iniFile.reset(); });
        const IniFile &reader = iniFile.emplace(folder + "/" + name);
        const std::size_t n = reader.ReadSection(kSection).size();
        if (n == 0)
            continue;
        table.Append();
        fileName.SetAsString(folder + "/" + name);
        // Which columns are read depends on how many keys the section has,
        // not on which: a profile of ours has all five.
        if (n >= 1)
            regNode.SetAsString(reader.ReadString(kSection, "RegNode", ""));
        if (n >= 2)
            servAddr.SetAsString(reader.ReadString(kSection, "ServAddr", ""));
        if (n >= 3)
            eventEvAddr.SetAsString(reader.ReadString(kSection, "EventEvAddr", ""));
        if (n >= 4)
            eventPort.SetAsString(reader.ReadString(kSection, "EventPort", ""));
        if (n >= 5) {
            std::string scheme = reader.ReadString(kSection, "SchemeName", "");
            schemeNameDisplay.SetAsString(scheme + " - " + TrimFileExtension(name));
            schemeName.SetAsString(std::move(scheme));
        }
        table.Post();
    }
}

void TSysSchemeListManager::SetUpConfigurationDirrectory(const std::string & /*name*/)
{
    const std::string legacyFolder = _configurationDirOld + "/" + kConnectionsFolder + "/";
    if (DirList.empty())
        GetDirectoryConfigurationList(legacyFolder);
    if (DirList.empty())
        return;
    // A copy that fails is passed over: the others still come across.
    for (const std::string &name : DirList)
        FileSystem::CopyFileReplacing(legacyFolder + name, _configurationDir + "/" + name);
    SetActiveScheme("Config.ini");
}

int TSysSchemeListManager::SetActiveScheme(const std::string &Filename)
{
    // A bare file name only: anything with a separator names no profile.
    if (Filename.find('/') != std::string::npos)
        return -1;
    try {
        // Profiles written on Windows may differ in letter case from the
        // name asked for; Windows would have found them. Only a regular file
        // can be a profile: other programs of the product open the active one
        // to read it, and a FIFO there would hold them up.
        const std::string name = FileSystem::FindNameNoCase(_configurationDir, Filename);
        if (name.empty() || !FileSystem::IsRegularFile(_configurationDir + "/" + name))
            return -1;
        if (!reg->OpenKey(_projectPath, true))
            return -2;
        const ScopeExit close([this] { reg->CloseKey(); });
        reg->WriteString(kPointerValue, FileSystem::Trim(_configurationDir + "/" + name));
        return 0;
    } catch (const std::exception &) {
        // The pointer was not written: say so rather than report success.
        return -2;
    }
}

std::string TSysSchemeListManager::ReadActivePointer()
{
    if (!reg->OpenKey(_projectPath, false))
        return {};
    const ScopeExit close([this] { reg->CloseKey(); });
    if (!reg->ValueExists(kPointerValue))
        return {};
    try {
        return reg->ReadString(kPointerValue);
    } catch (const ERegistryException &) {
        // A value that is not text points nowhere.
        return {};
    }
}

std::string TSysSchemeListManager::GetActiveScheme(int &errorcode)
{
    errorcode = 0;
    std::string result;
    try {
        result = ReadActivePointer();
        if (!FileSystem::FileExists(result))
            errorcode = -1;
    } catch (const std::exception &) {
    }
    return result;
}

std::string TSysSchemeListManager::GetActiveParamName(const std::string &paramname, int &errorcode)
{
    errorcode = 0;
    std::string path;
    try {
        path = ReadActivePointer();
    } catch (const std::exception &) {
    }
    if (!FileSystem::FileExists(path)) {
        errorcode = -1;
        return {};
    }
    return IniFile(path).ReadString(kSection, paramname, "");
}

std::string TSysSchemeListManager::GetActiveSchemeName(int &errorcode)
{
    return GetActiveParamName("SchemeName", errorcode);
}

std::string TSysSchemeListManager::GetActiveSchemeCaption(int &errorcode)
{
    errorcode = 0;
    try {
        const std::string path = ReadActivePointer();
        const std::string scheme = GetActiveParamName("SchemeName", errorcode);
        return scheme + " - " + TrimFileExtension(FileSystem::ExtractFileName(path));
    } catch (const std::exception &) {
        errorcode = 0;
        return {};
    }
}

std::string TSysSchemeListManager::AddScheme(const std::string &connectionName, const std::string &schemename,
                                             const std::string &appServerAddress,
                                             const std::string &eventerServerAddress,
                                             const std::string &eventerServerPort, const std::string &fpath)
{
    CheckConnectionName(connectionName);
    const IniFile::KeyValues keys = {
        {"RegNode", "Tolmar7"},
        {"ServAddr", appServerAddress},
        {"EventEvAddr", eventerServerAddress},
        {"EventPort", eventerServerPort},
        {"SchemeName", schemename},
    };
    const std::string path = _configurationDir + "/" + connectionName + std::string(kExtension);

    if (fpath.empty()) {
        // A new connection replaces a profile of the same name whole, in one step.
        IniFile(path).WriteStringsFrom({}, kSection, keys);
        return path;
    }
    if (path == fpath || FileSystem::SameFile(path, fpath)) {
        // The same file, however spelt: an edit in place keeps its other keys.
        IniFile(fpath).WriteStrings(kSection, keys);
        return fpath;
    }
    // A rename: the new profile lands first, carrying over what the editor
    // does not show; the old one goes only after that. A profile that already
    // has the new name keeps its own other keys.
    const bool targetWasThere = FileSystem::EntryExists(path);
    IniFile renamed(path);
    if (FileSystem::FileExists(path))
        renamed.WriteStrings(kSection, keys);
    else
        renamed.WriteStringsFrom(fpath, kSection, keys);
    if (!FileSystem::DeleteFile(fpath) && FileSystem::EntryExists(fpath)) {
        // The old profile may not be removed (in the shared folder, a profile
        // of another user): the connection would be listed twice. Take back
        // the profile this rename created and report the profile that stays.
        if (!targetWasThere)
            FileSystem::DeleteFile(path);
        throw EIniFileException("Unable to write to " + fpath);
    }
    return path;
}
