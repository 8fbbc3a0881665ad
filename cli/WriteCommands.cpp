// add, edit, delete, activate: one connection, or a few, at a time.

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "store/ProfileName.h"

#include <iostream>
#include <set>

namespace {

void TellActive(const std::string &path)
{
    std::cout << "Активное соединение: «" << ConnectionNameOf(path) << "».\n";
}

// After the change itself was told: a pointer that could not be written.
void ThrowIfNotWritten(const PointerWrite &pointer)
{
    if (pointer.code == -2)
        throw CliError(pointer.message);
}

} // namespace

int Add(const Arguments &a, Session &session)
{
    const ConnectionProfile profile{a.names.front(), *a.scheme, *a.server, a.eventAddress.value_or(""),
                                    a.eventPort.value_or("")};
    CheckEntered(profile);
    SaveConsent consent;
    consent.replaceOther = a.replace;
    const bool replacing = a.replace && session.Lookup(profile.name).has_value();
    session.Save(SaveRequest::New(profile), consent, true);
    std::cout << "Соединение «" << profile.name << (replacing ? "» заменено.\n" : "» добавлено.\n");
    return kExitOk;
}

int Edit(const Arguments &a, Session &session)
{
    if (!a.scheme && !a.server && !a.eventAddress && !a.eventPort && !a.rename)
        throw CliError("Не задано, что изменить: --scheme, --server, --event-address, --event-port или --rename.",
                       kExitUsage);
    const StoredProfile stored = session.Find(a.names.front());
    ConnectionProfile profile = stored.profile;
    profile.schemeName = a.scheme.value_or(profile.schemeName);
    profile.serverAddress = a.server.value_or(profile.serverAddress);
    profile.eventAddress = a.eventAddress.value_or(profile.eventAddress);
    profile.eventPort = a.eventPort.value_or(profile.eventPort);
    profile.name = a.rename.value_or(profile.name);
    CheckEntered(profile);
    if (!ProfileSaver::Changes(stored, profile)) {
        std::cout << "Соединение «" << stored.profile.name << "» уже такое: ничего не записано.\n";
        return kExitOk;
    }
    SaveConsent consent;
    consent.replaceOther = a.replace;
    const KeptActiveSave saved = session.Save(SaveRequest::Edit(stored, profile), consent, true);
    if (profile.name == stored.profile.name)
        std::cout << "Соединение «" << profile.name << "» изменено.\n";
    else
        std::cout << "Соединение «" << stored.profile.name << "» переименовано в «" << profile.name << "».\n";
    if (saved.pointerMoved)
        TellActive(saved.save.path);
    ThrowIfNotWritten(saved.pointer);
    return kExitOk;
}

int Delete(const Arguments &a, Session &session)
{
    // Every name is looked up before the first profile goes.
    std::vector<StoredProfile> doomed;
    std::set<std::string> seen;
    for (const std::string &name : a.names) {
        StoredProfile stored = session.Find(name);
        if (seen.insert(stored.path).second)
            doomed.push_back(std::move(stored));
    }
    TSysSchemeListManager &store = session.Store();
    // A pointer that cannot be written stops no delete; it is told at the end.
    PointerWrite pointer;
    for (const StoredProfile &stored : doomed) {
        const DeleteResult result = store.DeleteProfile(stored.path);
        if (!result.error.empty())
            throw CliError(result.error);
        std::cout << "Соединение «" << stored.profile.name << "» удалено.\n";
        if (result.pointerMoved)
            TellActive(result.activeScheme);
        if (result.pointer.code == -2)
            pointer = result.pointer;
    }
    ThrowIfNotWritten(pointer);
    return kExitOk;
}

int Activate(const Arguments &a, Session &session)
{
    const StoredProfile stored = session.Find(a.names.front());
    const PointerWrite pointer = session.Store().ActivateProfile(stored.path);
    ThrowIfNotWritten(pointer);
    if (!pointer.Written())
        throw CliError("Соединение «" + stored.profile.name + "» нельзя сделать активным: его файл исчез или это не файл.");
    TellActive(stored.path);
    return kExitOk;
}
