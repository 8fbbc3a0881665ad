#include "cli/Owners.h"

#include <map>
#include <pwd.h>
#include <vector>

std::string OwnerName(uid_t uid)
{
    // A listing asks for the same few owners again and again.
    static std::map<uid_t, std::string> known;
    if (const auto found = known.find(uid); found != known.end())
        return found->second;
    passwd entry{};
    passwd *result = nullptr;
    std::vector<char> buffer(16384);
    std::string name = std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        name = result->pw_name;
    return known.emplace(uid, name).first->second;
}
