#pragma once

// Bundles in and out: a file, a pipe, or "-" for the standard streams.

#include <string>

// How `file` is named to the user ("-" is the standard input).
std::string InputName(const std::string &file);

// The whole of `file` ("-": standard input): a regular file, a pipe or a
// process substitution alike, at most 64 MiB. Throws CliError.
std::string ReadInput(const std::string &file);

// Writes `text` to `file` (empty or "-": standard output). A file is replaced
// in one step, so that a failed export never leaves half a bundle behind.
// Throws CliError.
void WriteOutput(const std::string &file, const std::string &text);
