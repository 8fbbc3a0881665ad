#pragma once

// The desktop's special folders, read afresh at every call so that a change of
// the environment is seen at once. No folder is created here.

#include <string>

namespace ShellFolders {

// Per-user application data: $XDG_DATA_HOME when set and absolute, else
// $HOME/.local/share. No trailing separator.
std::string UserAppData();

// Application data shared by all users: the build's COMMON_APPDATA_DIR
// (/var/lib unless the build says otherwise). No trailing separator.
std::string CommonAppData();

// Per-user settings: $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
std::string UserConfig();

// Test seam: with a non-empty root, the three folders above become
// root/user-data, root/common-data and root/config; the empty text restores
// the real ones. Only tests call this.
void SetTestRoot(const std::string &root);
// The same, with the per-user folders below a root of their own: a test's
// process that plays another user of the machine shares the common folder
// but has a home of its own.
void SetTestRoots(const std::string &root, const std::string &userRoot);

} // namespace ShellFolders
