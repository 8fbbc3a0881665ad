#pragma once

// A profile folder, a home with its pointer file, and the built program run
// on them: every command-line test works in folders of its own.

#include "CliRunner.h"
#include "faults/FolderSnapshot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class CliTest : public ::testing::Test {
protected:
    CliTest();

    // The program on the test's profile folder (--folder first).
    CliResult Run(std::vector<std::string> args, const std::string &input = {}, bool unprivileged = false);
    // The program with exactly these arguments.
    CliResult RunRaw(std::vector<std::string> args, const std::string &input = {}, bool unprivileged = false);

    // A profile written by hand into the folder; its path.
    std::string Profile(const std::string &name, const std::string &bytes) const;
    // A profile as the store writes one.
    std::string Profile(const std::string &name, const std::string &scheme, const std::string &server,
                        const std::string &port = "") const;
    std::string PathOf(const std::string &name) const { return folder + "/" + name + ".ini"; }

    // The pointer file, written and read as the registry export it is.
    std::string PointerFile() const { return home + "/.config/Tolmar7/registry.reg"; }
    void SetPointer(const std::string &path) const;
    std::string Pointer() const;

    // Everything below the test's root (folder, home, pointer file) but the
    // bundle a test hands to the program.
    FolderSnapshot Snapshot() const { return FolderSnapshot(root.path(), {"bundle.json"}); }

    TempDir root;
    std::string folder;
    std::string home;
};

// The text of a profile as the store writes it.
std::string StoredText(const std::string &scheme, const std::string &server, const std::string &port = "",
                       const std::string &eventAddress = "");

// Whether `result` ended with `status`; the output in the failure message.
::testing::AssertionResult Exited(const CliResult &result, int status);
