#pragma once

// The active connection pointer: a text value per user, in the registry file,
// that holds the full path of the active profile; and beside it the record
// that this user's old profiles were once copied into the shared folder.
// Nothing is kept between calls: every call opens the registry afresh, so a
// change that another program made is seen at once.

#include <string>

class Registry;

// How writing the pointer went.
struct PointerWrite {
    // 0 written, -1 no such profile (nothing written), -2 not written.
    int code = 0;
    // With -2: why, in the program's language, naming the registry file.
    std::string message;

    bool Written() const { return code == 0; }
};

class ActivePointer {
public:
    // `keyPath` is the key below HKEY_CURRENT_USER ("\SOFTWARE\TOLMAR\TOLMAR7").
    ActivePointer(Registry &reg, std::string keyPath);

    // The stored path; empty without the key or the value, or for a value
    // that is not text (which points nowhere).
    std::string Read();
    // Stores `path` as the pointer: code 0, or -2 with the reason.
    PointerWrite Write(const std::string &path);

    // Whether the old per-user profiles were copied in for this user.
    bool MigrationRecorded();
    // Notes that they were; false when the note could not be written.
    bool RecordMigration();

private:
    std::string ReadText(const char *name);
    PointerWrite WriteText(const char *name, const std::string &text);

    Registry &reg_;
    std::string keyPath_;
};
