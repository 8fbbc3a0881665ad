#pragma once

// The connection profile store: the one object through which the program
// finds the profile folders, writes profiles, lists them into the connection
// catalogue, migrates the profiles of the old per-user folder, and reads and
// sets the active connection pointer. Nothing is cached between operations:
// each one reads the disk and the registry afresh.

#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/Registry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSysSchemeListManager {
public:
    // `workDirrectory` is the full path of the program file. Sets the store up
    // on the shared profile folder and creates that folder when it is missing.
    explicit TSysSchemeListManager(const std::string &workDirrectory);
    // A store on a profile folder of the caller's choice; creates nothing.
    TSysSchemeListManager(const std::string &workDirrectory, const std::string &configurationDir);
    ~TSysSchemeListManager();

    TSysSchemeListManager(const TSysSchemeListManager &) = delete;
    TSysSchemeListManager &operator=(const TSysSchemeListManager &) = delete;

    // Fills DirList with the names of the profiles of `path` (the program's
    // folder when empty): the *.ini entries whose section "Tolmar" has a key.
    void GetDirectoryConfigurationList(const std::string &path);
    // Rebuilds the catalogue from `path` (the profile folder when empty).
    void GetDirectoryConfigurationListExt(const std::string &path);
    // Copies the profiles of the old per-user folder into the profile folder
    // and makes "Config.ini" active. `name` changes nothing.
    void SetUpConfigurationDirrectory(const std::string &name);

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
    // renamed when `connectionName` changed) and returns the path written.
    // Throws std::invalid_argument for a connection name that is not a file
    // name, EIniFileException when the profile cannot be written.
    std::string AddScheme(const std::string &connectionName, const std::string &schemename,
                          const std::string &appServerAddress, const std::string &eventerServerAddress,
                          const std::string &eventerServerPort, const std::string &fpath);

    // The catalogue: one row per profile, columns FILENAME, RegNode, ServAddr,
    // EventEvAddr, EventPort, SchemeName, SchemeNameDisplay.
    MemTable *ConfigurationList() const { return _ConfigurationList.get(); }

    std::vector<std::string> DirList;

private:
    void InitStore();
    // The stored path of the active profile; empty when there is no key, no
    // value, or a value that is not text.
    std::string ReadActivePointer();

    std::string _path;
    std::optional<IniFile> iniFile;   // the reader of one listing step, for that step only
    std::unique_ptr<Registry> reg;
    std::string _projectPath;
    std::string _configurationDirOld;
    std::string _configurationDir;
    std::unique_ptr<MemTable> _ConfigurationList;
};
