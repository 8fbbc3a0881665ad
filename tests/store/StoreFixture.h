#pragma once

// A store on temporary folders: the shared and the per-user application-data
// folders and the registry file all lie below one temporary root.

#include "platform/MemTable.h"
#include "store/sysSchemeListManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : store(std::make_unique<TSysSchemeListManager>(folders.root() + "/bin/tolmar7-connection-editor")) {}

    // A profile file in the shared folder, written as given.
    std::string Profile(const std::string &fileName, const std::string &content) const
    {
        const std::string path = folders.profileFolder() + "/" + fileName;
        WriteFileBytes(path, content);
        return path;
    }

    // The catalogue's rows, each as its seven columns in order.
    std::vector<std::vector<std::string>> Rows() const
    {
        std::vector<std::vector<std::string>> rows;
        MemTable &table = *store->ConfigurationList();
        for (table.First(); !table.Eof(); table.Next()) {
            auto &row = rows.emplace_back();
            for (int i = 0; i < table.FieldCount(); ++i)
                row.push_back(table.Fields(i).AsString());
        }
        return rows;
    }

    std::string Pointer()
    {
        int code = 0;
        return store->GetActiveScheme(code);
    }

    TestFolders folders;
    std::unique_ptr<TSysSchemeListManager> store;
};

// The text of a profile as the store writes it, CR LF line ends.
inline std::string ProfileText(const std::string &serv, const std::string &evAddr, const std::string &port,
                               const std::string &scheme)
{
    return "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=" + serv + "\r\nEventEvAddr=" + evAddr
        + "\r\nEventPort=" + port + "\r\nSchemeName=" + scheme + "\r\n";
}
