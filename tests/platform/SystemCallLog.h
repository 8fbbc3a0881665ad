#pragma once

// The fsync and rename calls that the code under test makes, seen through
// the linker (platform_tests is linked with --wrap=fsync,--wrap=rename), so
// that a test can check the order of flushes and renames that a power cut
// would find on the disk. Only calls made while a log exists are recorded.

#include <ostream>
#include <string>
#include <vector>

struct SystemCall {
    std::string name;   // "fsync" or "rename"
    std::string path;   // fsync: what the descriptor is open on; rename: the source
    std::string to;     // rename: the target

    bool operator==(const SystemCall &) const = default;
};

std::ostream &operator<<(std::ostream &out, const SystemCall &call);

class SystemCallLog {
public:
    SystemCallLog();
    ~SystemCallLog();
    SystemCallLog(const SystemCallLog &) = delete;
    SystemCallLog &operator=(const SystemCallLog &) = delete;

    const std::vector<SystemCall> &calls() const { return calls_; }

private:
    std::vector<SystemCall> calls_;
};
