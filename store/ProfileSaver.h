#pragma once

// Saving one connection into the profile folder: a new profile, an edit in
// place, or a rename, each in one step under the folder's lock. A save that
// would overwrite another profile, or one that someone changed or removed
// since the editor read it, is not done but reported as a conflict; the
// caller asks the user and saves again with the consent given.

#include "platform/FileSystem.h"
#include "store/ConnectionProfile.h"

#include <optional>
#include <string>

// Every user of the machine reads the shared folder's profiles: at least this.
inline constexpr int kProfileMode = 0644;

// The bits a profile written into the shared folder gets from a file of
// `mode` (negative: a new one): readable by all, with no write bit it did
// not have.
FileSystem::FileAttributes SharedProfileAttributes(int mode);

// What a save is asked to do.
struct SaveRequest {
    ConnectionProfile profile;                  // the values to write
    std::string originalPath;                   // the profile edited; empty for a new connection
    std::optional<std::string> originalBytes;   // that file as the editor read it; unset: not checked

    // A new connection.
    static SaveRequest New(ConnectionProfile profile) { return {std::move(profile), {}, std::nullopt}; }
    // An edit of `original`, with the values entered.
    static SaveRequest Edit(const StoredProfile &original, ConnectionProfile profile)
    {
        return {std::move(profile), original.path, original.bytes};
    }
};

// Why a save did not go ahead.
enum class SaveConflict {
    None,
    NameTaken,          // another profile has the connection's name
    DeletedElsewhere,   // the edited profile is gone
    ChangedElsewhere,   // the edited profile is not as the editor read it
};

// The conflicts that a save may go ahead despite.
struct SaveConsent {
    bool replaceOther = false;       // NameTaken: the other profile's five keys are replaced
    bool recreateDeleted = false;    // DeletedElsewhere: the profile is made again
    bool overwriteChanged = false;   // ChangedElsewhere: the five keys are written over the change

    void Allow(SaveConflict conflict);
};

struct SaveResult {
    SaveConflict conflict = SaveConflict::None;
    std::string path;   // the profile written, when there was no conflict

    bool Saved() const { return conflict == SaveConflict::None; }
};

class ProfileSaver {
public:
    explicit ProfileSaver(std::string folder);

    // Checks the name and the values first (std::invalid_argument, before any
    // conflict is reported), then saves unless a conflict not consented to
    // stands in the way. What lands on disk:
    //   - a new connection: its file holds the header and the five keys only
    //     (a profile of that name, when consented to, is replaced whole);
    //   - an edit under the same name (however the path is spelt): the five
    //     keys are set where they stand, every other line stays;
    //   - a rename: the new file gets the old one's other keys and sections
    //     (or, when another profile has the name, keeps that one's own), then
    //     the old file goes; when it cannot go (another user's, in the shared
    //     folder), the new file is put back exactly as it was and
    //     EIniFileException "Unable to write to <old path>" is raised.
    // A file that cannot be written raises EIniFileException "Unable to write
    // to <path>" and stays as it was.
    SaveResult Save(const SaveRequest &request, const SaveConsent &consent) const;

    // What Save checks first, without saving: throws std::invalid_argument,
    // with the reason in the program's language, for a connection name that
    // is not a file name or a value that holds a line break. A caller that
    // saves many profiles checks them all before it writes the first.
    static void Check(const ConnectionProfile &profile);
    // Whether saving `profile` over `stored` (the same connection, in place)
    // would change a byte of its file: false when the file already holds
    // exactly what the save would write.
    static bool Changes(const StoredProfile &stored, const ConnectionProfile &profile);

private:
    std::string folder_;
};
