#pragma once

// Two throwaway users of the machine for one test, made with useradd when
// the tests run as root and removed again afterwards: the shared folder's
// cases need two real users besides root, each with a home of its own (the
// registry file lives there).

#include <string>
#include <sys/types.h>

struct TestUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

class TestUsers {
public:
    // `base` is a folder every user can reach; the homes are made below it.
    explicit TestUsers(const std::string &base);
    ~TestUsers();
    TestUsers(const TestUsers &) = delete;
    TestUsers &operator=(const TestUsers &) = delete;

    // Empty when both users exist; else why not (not root, no useradd).
    const std::string &Missing() const { return missing_; }
    const TestUser &A() const { return a_; }
    const TestUser &B() const { return b_; }

private:
    TestUser Make(const std::string &name, const std::string &base);

    TestUser a_, b_;
    std::string missing_;
};
