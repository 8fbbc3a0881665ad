#pragma once

// The store opened on the profile folder that a command works on, and the
// look-ups that every command makes through it. Every rule (which file is a
// connection's, which names are allowed, what the window lists and in which
// order, which profile is active) is the store's; this only asks.

#include "store/ConnectionProfile.h"
#include "store/ProfileFolderCheck.h"
#include "store/SaveKeepingActive.h"
#include "store/sysSchemeListManager.h"

#include <optional>
#include <string>
#include <vector>

class Session {
public:
    // The store on `folder` (the shared folder when empty). Throws CliError
    // when the folder cannot be used as `use` asks: nothing is created.
    Session(const std::string &programPath, const std::string &folder, FolderUse use);

    TSysSchemeListManager &Store() { return store_; }

    // The profile of the connection `name`; nothing when there is none (or it
    // cannot be read as a file). Throws CliError for a name no profile can have.
    std::optional<StoredProfile> Lookup(const std::string &name);
    // The same, but a connection that is not there is a CliError.
    StoredProfile Find(const std::string &name);

    // The connections the window would list, in its order, each read afresh.
    std::vector<StoredProfile> Listed();

    // Saves as the window does (the pointer follows a renamed active
    // profile). A conflict not consented to, or a write that fails, is a
    // CliError; `replaceHint` tells that --replace would consent.
    KeptActiveSave Save(const SaveRequest &request, const SaveConsent &consent, bool replaceHint);

private:
    TSysSchemeListManager store_;
};

// What the command line takes as a connection to save: a name and values the
// store can save (ProfileSaver::Check), and, as the window's editor asks, a
// name, a scheme and a server that are not empty. Throws CliError.
void CheckEntered(const ConnectionProfile &profile);
