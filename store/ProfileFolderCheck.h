#pragma once

// Whether a profile folder can be used at all, told before anything is read
// or written there: a listing of a folder that is missing or may not be read
// is empty, and a save into one that may not be written fails only at the
// disk; a program that works on a folder named by its user (the command
// line) says why at once instead.

#include <string>

enum class FolderUse { Read, Write };

// Why `folder` cannot be used as asked, in the program's language: it is
// missing, it is not a folder, it may not be listed or (for Write) written.
// Empty when it can.
std::string ProfileFolderProblem(const std::string &folder, FolderUse use);
