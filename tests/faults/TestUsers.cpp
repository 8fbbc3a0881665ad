#include "faults/TestUsers.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

// Runs a command of the shadow tools, quietly; true when it succeeded.
bool Run(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TestUsers::TestUsers(const std::string &base)
{
    if (::geteuid() != 0) {
        missing_ = "only root can make the test's users";
        return;
    }
    // Names of their own per test process: tests run side by side.
    const std::string stem = "t7t" + std::to_string(::getpid());
    a_ = Make(stem + "a", base);
    if (missing_.empty())
        b_ = Make(stem + "b", base);
}

TestUser TestUsers::Make(const std::string &name, const std::string &base)
{
    TestUser user;
    user.name = name;
    user.home = base + "/" + name;
    if (!Run("useradd --system --no-create-home --user-group --shell /usr/sbin/nologin --home-dir '" + user.home
             + "' " + name)) {
        missing_ = "useradd could not make " + name;
        return user;
    }
    const passwd *pw = ::getpwnam(name.c_str());
    if (!pw) {
        missing_ = "no account for " + name + " after useradd";
        return user;
    }
    user.uid = pw->pw_uid;
    user.gid = pw->pw_gid;
    std::filesystem::create_directories(user.home);
    if (::chown(user.home.c_str(), user.uid, user.gid) != 0)
        missing_ = "cannot give " + user.home + " to " + name;
    return user;
}

TestUsers::~TestUsers()
{
    for (const TestUser *user : {&a_, &b_})
        if (user->uid != 0)
            Run("userdel " + user->name);
}
