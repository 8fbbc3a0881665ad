// apply: make the folder hold a bundle's connections as given, and (with
// --prune) no others. What already matches is not written, so that a second
// run changes nothing; --check only tells what a run would change.

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/ConnectionJson.h"
#include "cli/InputOutput.h"

#include <iostream>
#include <set>
#include <utility>

namespace {

struct Plan {
    std::vector<ConnectionProfile> add;
    std::vector<std::pair<StoredProfile, ConnectionProfile>> update;
    std::vector<StoredProfile> remove;
};

// The names of what was (or, with --check, would be) changed.
struct Changes {
    std::vector<std::string> added;
    std::vector<std::string> updated;
    std::vector<std::string> removed;

    bool Any() const { return !added.empty() || !updated.empty() || !removed.empty(); }
};

Plan MakePlan(const std::vector<ConnectionProfile> &bundle, Session &session, bool prune)
{
    Plan plan;
    std::set<std::string> names;
    for (const ConnectionProfile &profile : bundle) {
        names.insert(profile.name);
        std::optional<StoredProfile> stored = session.Lookup(profile.name);
        if (!stored)
            plan.add.push_back(profile);
        else if (ProfileSaver::Changes(*stored, profile))
            plan.update.emplace_back(std::move(*stored), profile);
    }
    if (prune) {
        for (StoredProfile &stored : session.Listed()) {
            if (!names.count(stored.profile.name))
                plan.remove.push_back(std::move(stored));
        }
    }
    return plan;
}

Changes Planned(const Plan &plan)
{
    Changes changes;
    for (const ConnectionProfile &profile : plan.add)
        changes.added.push_back(profile.name);
    for (const auto &[stored, profile] : plan.update)
        changes.updated.push_back(profile.name);
    for (const StoredProfile &stored : plan.remove)
        changes.removed.push_back(stored.profile.name);
    return changes;
}

void Report(const Changes &changes, bool json, bool check)
{
    if (json) {
        std::cout << JsonText(Json{{"changed", changes.Any()},
                                   {"added", changes.added},
                                   {"updated", changes.updated},
                                   {"removed", changes.removed}});
        return;
    }
    if (!changes.Any()) {
        std::cout << "Изменений нет: папка уже такая, как в наборе.\n";
        return;
    }
    const std::pair<const std::vector<std::string> *, const char *> groups[] = {
        {&changes.added, check ? "добавить" : "добавлено"},
        {&changes.updated, check ? "изменить" : "изменено"},
        {&changes.removed, check ? "удалить" : "удалено"},
    };
    for (const auto &[names, label] : groups) {
        for (const std::string &name : *names)
            std::cout << label << ": " << name << "\n";
    }
}

// Carries the plan out, noting each change as soon as it has landed.
void Carry(const Plan &plan, Session &session, Changes &done)
{
    for (const ConnectionProfile &profile : plan.add) {
        session.Save(SaveRequest::New(profile), {}, false);
        done.added.push_back(profile.name);
    }
    // A profile changed by someone else since it was read is not written over.
    for (const auto &[stored, profile] : plan.update) {
        session.Save(SaveRequest::Edit(stored, profile), {}, false);
        done.updated.push_back(profile.name);
    }
    PointerWrite pointer;
    for (const StoredProfile &stored : plan.remove) {
        const DeleteResult result = session.Store().DeleteProfile(stored.path);
        if (!result.error.empty())
            throw CliError(result.error);
        done.removed.push_back(stored.profile.name);
        if (result.pointer.code == -2)
            pointer = result.pointer;
    }
    if (pointer.code == -2)
        throw CliError(pointer.message);
}

} // namespace

int Apply(const Arguments &a, Session &session)
{
    const std::vector<ConnectionProfile> bundle = ParseBundle(ReadInput(a.file), InputName(a.file));
    for (const ConnectionProfile &profile : bundle)
        CheckEntered(profile);
    const Plan plan = MakePlan(bundle, session, a.prune);
    if (a.check) {
        Report(Planned(plan), a.json, true);
        return kExitOk;
    }
    Changes done;
    try {
        Carry(plan, session, done);
    } catch (const CliError &e) {
        Report(done, a.json, false);
        throw CliError(std::string(e.what()) + "\nНабор применён не полностью: что успело измениться, выведено выше.");
    }
    Report(done, a.json, false);
    return kExitOk;
}
