#pragma once

// The name of a profile's owner, as `ls -l` shows it: the user name, or the
// number when the user has none.

#include <string>
#include <sys/types.h>

std::string OwnerName(uid_t uid);
