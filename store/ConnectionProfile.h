#pragma once

// One connection as the editor panel, the list screen, the store and the
// command line pass it between them: its name and the values a person edits.
// The store alone turns it into a profile file and back.

#include <string>
#include <sys/types.h>

struct ConnectionProfile {
    // The connection name: the profile's file name without ".ini", as the
    // bytes of that name (a name written on Windows need not be UTF-8).
    std::string name;
    std::string schemeName;      // SchemeName
    std::string serverAddress;   // ServAddr: the application server
    std::string eventAddress;    // EventEvAddr: the event server
    std::string eventPort;       // EventPort, a text

    bool operator==(const ConnectionProfile &) const = default;
};

// A profile as read from its file: every key of its section, whatever the
// catalogue's key-count rule shows, and the file as it stood, so that a save
// can tell whether anybody changed it since.
struct StoredProfile {
    std::string path;            // the file, as the bytes of its path
    ConnectionProfile profile;
    std::string regNode;         // RegNode
    uid_t owner = 0;
    std::string bytes;           // the whole file as read
};
