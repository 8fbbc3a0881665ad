#pragma once

// The registry accessor of the profile store, over the per-user registry file
// ${XDG_CONFIG_HOME:-$HOME/.config}/Tolmar7/registry.reg (see RegDocument).
// Like the Windows accessor, it has one open key at a time; every write
// replaces the file in one step under its folder's lock and keeps every other
// key and value as it was.

#include "platform/RegDocument.h"

#include <optional>
#include <stdexcept>
#include <string>

class ERegistryException : public std::runtime_error {
public:
    // `error`: the errno value behind a failed write, 0 for anything else.
    explicit ERegistryException(const std::string &message, int error = 0)
        : std::runtime_error(message), error_(error)
    {
    }
    int Error() const { return error_; }

private:
    int error_;
};

enum class RootKey { HKEY_CURRENT_USER };

class Registry {
public:
    Registry();

    RootKey GetRootKey() const { return rootKey_; }
    void SetRootKey(RootKey key) { rootKey_ = key; }

    // The file behind the registry, read afresh from the environment.
    static std::string FilePath();

    // Opens `key` ("\SOFTWARE\TOLMAR\TOLMAR7"; the leading "\" is optional)
    // below the root key. Without `canCreate`, only a key that the file
    // holds opens. With it, a missing key (and file, and folder) is created
    // and written at once; false when the folder cannot be created or the
    // file cannot be written (LastError() then tells why). Any key open
    // before is closed first.
    bool OpenKey(const std::string &key, bool canCreate);
    // The errno value of the last OpenKey that could not create its key.
    int LastError() const { return lastError_; }
    void CloseKey();

    // Queries on the open key (false / throw when none is open).
    bool ValueExists(const std::string &name) const;
    // The text of a string value; the empty text when there is no such value;
    // throws ERegistryException when the value is of another type.
    std::string ReadString(const std::string &name) const;
    // Stores a string value; throws ERegistryException when no key is open,
    // the text cannot be stored, or the file cannot be written.
    void WriteString(const std::string &name, const std::string &value);

private:
    std::string KeyPath() const;

    RootKey rootKey_ = RootKey::HKEY_CURRENT_USER;
    std::optional<std::string> openKey_;   // path below the root, without leading "\"
    RegDocument snapshot_;                 // the file as read when the key was opened
    int lastError_ = 0;
};
