#pragma once

// A store on temporary folders for fault tests: the shared profile folder,
// the old per-user one, the registry file, and a folder beside the profile
// folder with a file in it, so that a test can show that nothing outside the
// profile folder was written. The temporary root is opened to every user so
// that unprivileged children can reach what a test hands them.

#include "faults/ChildProcess.h"
#include "faults/FolderSnapshot.h"
#include "platform/FileSystem.h"
#include "platform/MemTable.h"
#include "store/sysSchemeListManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

inline const std::string kRegistryHead = "Windows Registry Editor Version 5.00\n\n";
inline const std::string kOurKeyLine = "[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n";
inline const std::string kStoreKey = "\\SOFTWARE\\TOLMAR\\TOLMAR7";
inline const std::string kPointerName = "Tolmar7ActiveConfiguration";

// The text of a profile as the store writes it, CR LF line ends.
inline std::string ProfileText(const std::string &serv, const std::string &evAddr, const std::string &port,
                               const std::string &scheme)
{
    return "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=" + serv + "\r\nEventEvAddr=" + evAddr
        + "\r\nEventPort=" + port + "\r\nSchemeName=" + scheme + "\r\n";
}

// The line that records that this user's old profiles were copied in.
inline const std::string kMigratedLine = "\"Tolmar7ConnectionsMigrated\"=\"1\"\n";

// The registry file as the store leaves it with only the pointer set.
inline std::string PointerFile(const std::string &profile)
{
    return kRegistryHead + kOurKeyLine + "\"" + kPointerName + "\"=\"" + profile + "\"\n";
}

// Runs `write`, which must fail with the message the profile screens show.
template <typename Write>
void ExpectUnableToWrite(Write &&write, const std::string &path)
{
    try {
        write();
        ADD_FAILURE() << "the write to " << path << " did not fail";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the write to " << path << " failed otherwise: " << e.what();
    }
}

// Its helpers are public so that the tables of cases can use them.
class FaultStoreTest : public ::testing::Test {
public:
    FaultStoreTest()
    {
        ::chmod(folders.root().c_str(), 0755);
        std::filesystem::create_directories(folders.profileFolder());
        std::filesystem::create_directories(folders.legacyFolder());
        WriteFileBytes(Beside("Sibling/keep.txt"), "a file of another program\n");
        WriteFileBytes(Beside("notes.txt"), "beside the profile folder\n");
    }

    // A path beside the profile folder, below the shared Tolmar7 folder.
    std::string Beside(const std::string &name) const { return folders.commonAppData() + "/Tolmar7/" + name; }
    std::string InProfiles(const std::string &name) const { return folders.profileFolder() + "/" + name; }
    std::string InLegacy(const std::string &name) const { return folders.legacyFolder() + "/" + name; }

    std::string Profile(const std::string &name, const std::string &content) const
    {
        WriteFileBytes(InProfiles(name), content);
        return InProfiles(name);
    }
    std::string Legacy(const std::string &name, const std::string &content) const
    {
        WriteFileBytes(InLegacy(name), content);
        return InLegacy(name);
    }

    // A store as the program makes it (on the shared folder); made anew in
    // each process that uses it.
    std::unique_ptr<TSysSchemeListManager> NewStore() const
    {
        return std::make_unique<TSysSchemeListManager>(folders.root() + "/bin/tolmar7-connection-editor");
    }

    // Everything below the temporary root but the profile folder and the
    // registry file's folder: what no profile operation may touch.
    FolderSnapshot Outside() const
    {
        return FolderSnapshot(folders.root(), {"common-data/Tolmar7/Tolmar7Connections", "config"});
    }

    // The catalogue's rows, each as its seven columns in order.
    static std::vector<std::vector<std::string>> Rows(TSysSchemeListManager &store)
    {
        std::vector<std::vector<std::string>> rows;
        MemTable &table = *store.ConfigurationList();
        for (table.First(); !table.Eof(); table.Next()) {
            auto &row = rows.emplace_back();
            for (int i = 0; i < table.FieldCount(); ++i)
                row.push_back(table.Fields(i).AsString());
        }
        return rows;
    }

    std::string RegistryFolder() const { return FileSystem::ExtractFileDir(folders.registryFile()); }

    // A child as nobody, which first makes sure it can reach the test's folders.
    ChildOptions AsNobody() const { return {.unprivileged = true, .mustReach = folders.root()}; }

    TestFolders folders;
};
