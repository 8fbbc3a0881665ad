// list, show, active: nothing is written.

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/ConnectionJson.h"
#include "cli/PlainOutput.h"
#include "store/PointerTarget.h"

#include <iostream>

namespace {

// The profile the pointer names, read once for the whole command.
PointerTarget ActiveTarget(TSysSchemeListManager &store)
{
    int errorcode = 0;
    return PointerTarget(store.GetActiveScheme(errorcode));
}

} // namespace

int List(const Arguments &arguments, Session &session)
{
    const std::vector<StoredProfile> listed = session.Listed();
    if (arguments.namesOnly) {
        for (const StoredProfile &stored : listed)
            std::cout << stored.profile.name << "\n";
        return kExitOk;
    }
    const PointerTarget active = ActiveTarget(session.Store());
    if (arguments.json) {
        Json entries = Json::array();
        for (const StoredProfile &stored : listed)
            entries.push_back(ConnectionJson(stored, active.Names(stored.path)));
        std::cout << JsonText(entries);
    } else {
        std::vector<std::vector<std::string>> rows{{" ", "СОЕДИНЕНИЕ", "СХЕМА", "СЕРВЕР"}};
        for (const StoredProfile &stored : listed) {
            const ConnectionProfile &profile = stored.profile;
            rows.push_back({active.Names(stored.path) ? "*" : " ", profile.name, profile.schemeName,
                            profile.serverAddress});
        }
        std::cout << AlignedColumns(rows);
    }
    return kExitOk;
}

int Show(const Arguments &arguments, Session &session)
{
    const StoredProfile stored = session.Find(arguments.names.front());
    const bool active = session.Store().IsActiveProfile(stored.path);
    std::cout << (arguments.json ? JsonText(ConnectionJson(stored, active)) : ConnectionText(stored, active));
    return kExitOk;
}

int Active(const Arguments &arguments, Session &session)
{
    TSysSchemeListManager &store = session.Store();
    int errorcode = 0;
    const std::string pointer = store.GetActiveScheme(errorcode);
    if (pointer.empty())
        throw CliError("Активное соединение не задано.");
    const std::optional<StoredProfile> stored = errorcode == 0 ? store.LoadProfile(pointer) : std::nullopt;
    if (!stored)
        throw CliError("Активное соединение указывает на «" + pointer + "», но такого профиля нет.");
    std::cout << (arguments.json ? JsonText(ConnectionJson(*stored, true)) : ConnectionText(*stored, true));
    return kExitOk;
}
