#pragma once

// The connection profile store: the one object through which the program
// finds the profile folders, writes profiles, lists them into the connection
// catalogue, migrates the profiles of the old per-user folder, and reads and
// sets the active connection pointer. Every rule of the profile folder lives
// here (or in the small units beside it), so that the window, the command
// line and the other programs of the product that link the store follow the
// same rules. Nothing is cached between operations: each one reads the disk
// and the registry afresh.

#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/Registry.h"
#include "store/ActivePointer.h"
#include "store/ConnectionProfile.h"
#include "store/ProfileSaver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a delete did, besides removing the file.
struct DeleteResult {
    // Why the file system refused the delete, in the program's language;
    // nothing else was done then. Empty when the profile is gone.
    std::string error;
    // Somebody else had removed the profile already; that counts as done.
    bool alreadyGone = false;
    // The pointer named the deleted profile (or nothing that exists) and was
    // moved to another profile.
    bool pointerMoved = false;
    // The profile the pointer names afterwards as far as the delete knows:
    // the one it moved to, else the pointer as it stood; empty when the
    // pointer was to move but no profile was left.
    std::string activeScheme;
    // How writing the pointer went, when it was moved.
    PointerWrite pointer;
};

// What the migration copied.
struct MigrationResult {
    std::vector<std::string> copied;   // file names
    std::vector<std::string> failed;   // file names whose copy did not land
    bool activated = false;            // "Config.ini" was made the active profile
};

class TSysSchemeListManager {
public:
    // `workDirrectory` is the full path of the program file. Sets the store up
    // on the shared profile folder and creates that folder when it is missing.
    explicit TSysSchemeListManager(const std::string &workDirrectory);
    // A store on a profile folder of the caller's choice; creates nothing.
    TSysSchemeListManager(const std::string &workDirrectory, const std::string &configurationDir);
    // The folder shared by all users that the first constructor sets the
    // store up on, for a caller that must not create it (the command line).
    static std::string SharedProfileFolder();
    ~TSysSchemeListManager();

    TSysSchemeListManager(const TSysSchemeListManager &) = delete;
    TSysSchemeListManager &operator=(const TSysSchemeListManager &) = delete;

    // Fills DirList with the names of the profiles of `path` (the program's
    // folder when empty): the *.ini entries whose section "Tolmar" has a key.
    void GetDirectoryConfigurationList(const std::string &path);
    // Rebuilds the catalogue from `path` (the profile folder when empty).
    void GetDirectoryConfigurationListExt(const std::string &path);
    // Reads again the catalogue rows of these entries of the profile folder
    // (bare file names, as a watcher of the folder reports them): a profile
    // that came is inserted in its place, one that changed is updated, one
    // that went (or is no profile any more) is removed; the other rows and the
    // cursor's row stay. Costs what the named files cost, whatever the size
    // of the folder.
    void RefreshProfiles(const std::vector<std::string> &names);
    // Copies the profiles of the old per-user folder into the profile folder
    // and makes "Config.ini" active, when this migration wrote it or it is the
    // user's or root's. `name` changes nothing. The result tells what landed.
    MigrationResult SetUpConfigurationDirrectory(const std::string &name);

    // Makes the profile `Filename` (a bare file name in the profile folder)
    // the active one: 0 written, -1 no such profile, -2 not written.
    int SetActiveScheme(const std::string &Filename);
    // The queries set `errorcode` to 0 when the active profile file exists
    // and to -1 otherwise.
    std::string GetActiveScheme(int &errorcode);
    std::string GetActiveSchemeCaption(int &errorcode);
    std::string GetActiveSchemeName(int &errorcode);
    std::string GetActiveParamName(const std::string &paramname, int &errorcode);

    // Writes a profile (new when `fpath` is empty, else the one at `fpath`,
    // renamed when `connectionName` changed) and returns the path written:
    // SaveProfile with consent to replace a profile of the new name.
    // Throws std::invalid_argument for a connection name that is not a file
    // name, EIniFileException when the profile cannot be written.
    std::string AddScheme(const std::string &connectionName, const std::string &schemename,
                          const std::string &appServerAddress, const std::string &eventerServerAddress,
                          const std::string &eventerServerPort, const std::string &fpath);

    // The catalogue: one row per profile, columns FILENAME, RegNode, ServAddr,
    // EventEvAddr, EventPort, SchemeName, SchemeNameDisplay.
    MemTable *ConfigurationList() const { return _ConfigurationList.get(); }

    std::vector<std::string> DirList;

    // ---- The profile folder's rules, for the window and the command line ----

    // The folder whose profiles this store lists and writes.
    const std::string &ProfileFolder() const { return _configurationDir; }
    // The file that holds this user's pointer.
    static std::string PointerFile() { return Registry::FilePath(); }
    // Where the profile of a connection of this name lives (nothing is checked).
    std::string ProfilePath(const std::string &connectionName) const;
    // Whether anything at all stands under that profile's name (a profile, a
    // folder, a dangling link...): a new connection of a free name replaces
    // nothing and is never refused for what is there.
    bool ConnectionNameTaken(const std::string &connectionName) const;
    // The profile at `path`, read afresh; nothing when it cannot be read as a
    // file (gone, not a file, over the read limit, not ours to read).
    std::optional<StoredProfile> LoadProfile(const std::string &path) const;
    // Saves a new, edited or renamed profile (see ProfileSaver::Save): a
    // conflict not consented to writes nothing and is returned for the caller
    // to ask about. Raises std::runtime_error with FolderProblem() for a
    // folder that may not be trusted.
    SaveResult SaveProfile(const SaveRequest &request, const SaveConsent &consent = {});
    // Deletes the profile at `path` and relists the catalogue. When the
    // pointer named that profile, or no existing profile at all, it moves to
    // the first profile left (see DeleteResult). A delete that the file
    // system refuses changes nothing and tells why.
    DeleteResult DeleteProfile(const std::string &path);
    // Makes the profile at `path` the active one (SetActiveScheme with its
    // file name), telling why when the pointer could not be written.
    PointerWrite ActivateProfile(const std::string &path);
    // Whether the pointer names the file at `path`, however either is spelt.
    bool IsActiveProfile(const std::string &path);
    // Whether the start-up copy of the old per-user profiles is due: the
    // profile folder holds no "*.ini" entry at all, and this user's old
    // profiles were never copied in before.
    bool MigrationDue();
    // Removes what writes of this user that were killed half-way left in the
    // profile folder and the registry file's folder (temporary files older
    // than a minute; other users' and newer ones stay). The window calls it
    // at start.
    void RemoveLeftovers();
    // Why the profile folder may not be trusted with profiles (another
    // user's, or open to all without the sticky bit), with the command that
    // sets it right; empty when it may. While there is a reason, the store
    // writes nothing there: saves raise it, deletes return it, the migration
    // copies nothing.
    std::string FolderProblem() const;

private:
    void InitStore();
    // The catalogue row of one entry, read with `iniFile`; nothing when it is
    // no profile or cannot be read.
    std::optional<std::vector<std::string>> ReadRow(const std::string &folder, const std::string &name);
    ActivePointer Pointer();
    // SetActiveScheme, with the reason when the pointer could not be written.
    PointerWrite SetActivePointer(const std::string &Filename);
    // The profile the pointer should move to after a delete: the first of
    // the catalogue that is the user's or root's, else the first; nothing
    // when it is empty.
    std::string FirstProfileLeft() const;

    std::string _path;
    std::optional<IniFile> iniFile;   // the reader of one listing step, for that step only
    std::unique_ptr<Registry> reg;
    std::string _projectPath;
    std::string _configurationDirOld;
    std::string _configurationDir;
    std::unique_ptr<MemTable> _ConfigurationList;
};
