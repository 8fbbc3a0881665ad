#pragma once

// A folder of its own below $TMPDIR (or /tmp) for one benchmark run, removed
// with everything in it when the object goes.

#include <string>
#include <string_view>

class TempFolder {
public:
    // Throws std::system_error when no folder can be made.
    explicit TempFolder(std::string_view stem = "tolmar-bench");
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &Path() const { return path_; }
    // Path() + "/" + name
    std::string operator/(std::string_view name) const;

    // Removes `path` and everything below it, links not followed; what
    // cannot go stays.
    static void RemoveAll(const std::string &path);

private:
    std::string path_;
};
