#include "cli/Session.h"

#include "cli/CliError.h"
#include "platform/ErrorText.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "store/ProfileFormat.h"
#include "store/ProfileName.h"
#include "store/ProfileSaver.h"

#include <filesystem>
#include <stdexcept>

namespace {

// The folder as an absolute path: the pointer keeps a profile's full path,
// which must still name it from any other working folder.
std::string FolderOrShared(const std::string &folder)
{
    if (folder.empty())
        return TSysSchemeListManager::SharedProfileFolder();
    std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

} // namespace

Session::Session(const std::string &programPath, const std::string &folder, FolderUse use)
    : store_(programPath, FolderOrShared(folder))
{
    if (const std::string problem = ProfileFolderProblem(store_.ProfileFolder(), use); !problem.empty())
        throw CliError(problem);
    // A folder that may not be trusted is read, never written.
    if (const std::string problem = store_.FolderProblem(); use == FolderUse::Write && !problem.empty())
        throw CliError(problem);
}

std::optional<StoredProfile> Session::Lookup(const std::string &name)
{
    try {
        CheckConnectionName(name);
    } catch (const std::invalid_argument &e) {
        throw CliError(e.what());
    }
    return store_.LoadProfile(store_.ProfilePath(name));
}

StoredProfile Session::Find(const std::string &name)
{
    std::optional<StoredProfile> stored = Lookup(name);
    if (!stored)
        throw CliError("Соединение «" + name + "» не найдено в папке «" + store_.ProfileFolder() + "».");
    return std::move(*stored);
}

std::vector<StoredProfile> Session::Listed()
{
    store_.GetDirectoryConfigurationListExt("");
    MemTable &table = *store_.ConfigurationList();
    Field &fileName = table.FieldByName(ProfileFormat::kFileName);
    std::vector<StoredProfile> listed;
    listed.reserve(static_cast<std::size_t>(table.RecordCount()));
    for (table.First(); !table.Eof(); table.Next()) {
        // One removed since the listing is simply not there any more.
        if (std::optional<StoredProfile> stored = store_.LoadProfile(fileName.AsString()))
            listed.push_back(std::move(*stored));
    }
    return listed;
}

KeptActiveSave Session::Save(const SaveRequest &request, const SaveConsent &consent, bool replaceHint)
{
    const std::string &name = request.profile.name;
    KeptActiveSave result;
    try {
        result = SaveKeepingActive(store_, request, consent);
    } catch (const std::invalid_argument &e) {
        throw CliError(e.what());
    } catch (const EIniFileException &e) {
        throw CliError("Не удалось сохранить соединение «" + name + "»: " + e.what()
                       + (e.Error() != 0 ? " (" + ErrorText(e.Error()) + ")" : std::string()));
    }
    const std::string edited = request.originalPath.empty() ? name : ConnectionNameOf(request.originalPath);
    switch (result.save.conflict) {
    case SaveConflict::None:
        break;
    case SaveConflict::NameTaken:
        throw CliError("Соединение «" + name + "» уже существует."
                       + (replaceHint ? std::string(" Чтобы заменить его, добавьте --replace.") : std::string()));
    case SaveConflict::ChangedElsewhere:
        throw CliError("Соединение «" + edited
                       + "» изменено другим пользователем, пока команда работала; ничего не записано.");
    case SaveConflict::DeletedElsewhere:
        throw CliError("Соединение «" + edited
                       + "» удалено другим пользователем, пока команда работала; ничего не записано.");
    }
    return result;
}

void CheckEntered(const ConnectionProfile &profile)
{
    try {
        ProfileSaver::Check(profile);
    } catch (const std::invalid_argument &e) {
        throw CliError(e.what());
    }
    if (profile.schemeName.empty() || profile.serverAddress.empty())
        throw CliError("Соединение «" + profile.name
                       + "»: название схемы и адрес сервера приложений не могут быть пустыми.");
}
