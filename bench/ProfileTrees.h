#pragma once

// The shared folders that the start-up benchmark shows the program: inside
// the COMMON_APPDATA_DIR that the program was built with, one generated tree
// a size, parked as Tolmar7-<count>, and the one a run needs renamed into
// place as Tolmar7 (a real folder, as /var/lib/Tolmar7 is: no link for the
// program to resolve on every open).

#include <string>
#include <vector>

class ProfileTrees {
public:
    // Empties `appdata` and writes the trees into it. Refuses, with
    // std::runtime_error, a folder that holds anything and was not made by
    // this class: the folder is emptied, and a wrong path must not lose a file.
    ProfileTrees(std::string appdata, const std::vector<int> &sizes);
    // Removes the folder with every tree.
    ~ProfileTrees();
    ProfileTrees(const ProfileTrees &) = delete;
    ProfileTrees &operator=(const ProfileTrees &) = delete;

    // Puts the tree of `size` profiles in place as <appdata>/Tolmar7.
    void Use(int size);

private:
    std::string InPlace() const;
    std::string Parked(int size) const;
    std::string Marker() const;

    std::string appdata_;
    int inPlace_ = -1;
};
