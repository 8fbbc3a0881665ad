// export and import: bundles of connections in and out of the folder.

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/ConnectionJson.h"
#include "cli/InputOutput.h"

#include <iostream>
#include <set>

int Export(const Arguments &a, Session &session)
{
    std::vector<ConnectionProfile> connections;
    if (a.names.empty()) {
        for (StoredProfile &stored : session.Listed())
            connections.push_back(std::move(stored.profile));
    } else {
        // A name given twice is exported once: a bundle names each connection once.
        std::set<std::string> seen;
        for (const std::string &name : a.names) {
            if (seen.insert(name).second)
                connections.push_back(session.Find(name).profile);
        }
    }
    WriteOutput(a.file, JsonText(BundleJson(connections), true));
    return kExitOk;
}

int Import(const Arguments &a, Session &session)
{
    const std::vector<ConnectionProfile> bundle = ParseBundle(ReadInput(a.file), InputName(a.file));
    // Nothing is written unless every connection of the bundle can be.
    for (const ConnectionProfile &profile : bundle)
        CheckEntered(profile);
    SaveConsent consent;
    consent.replaceOther = a.replace;
    for (const ConnectionProfile &profile : bundle) {
        const bool exists = session.Lookup(profile.name).has_value();
        if (exists && !a.replace) {
            std::cout << "пропущено (уже есть): " << profile.name << "\n";
            continue;
        }
        session.Save(SaveRequest::New(profile), consent, true);
        std::cout << (exists ? "заменено: " : "добавлено: ") << profile.name << "\n";
    }
    return kExitOk;
}
