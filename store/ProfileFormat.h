#pragma once

// The names that the profile file and the connection catalogue are made of,
// each spelt once: other programs of the product read the same files and
// columns by these names.

#include <string_view>

namespace ProfileFormat {

// The section of a profile, and its five keys in the order a save writes them.
inline constexpr const char *kSection = "Tolmar";
inline constexpr const char *kRegNode = "RegNode";
inline constexpr const char *kServAddr = "ServAddr";
inline constexpr const char *kEventEvAddr = "EventEvAddr";
inline constexpr const char *kEventPort = "EventPort";
inline constexpr const char *kSchemeName = "SchemeName";

// What every profile written by the store holds under kRegNode.
inline constexpr const char *kRegNodeValue = "Tolmar7";

// The catalogue's columns besides those named like the keys: the profile's
// full path, and the display text of its first line in the list.
inline constexpr const char *kFileName = "FILENAME";
inline constexpr const char *kSchemeNameDisplay = "SchemeNameDisplay";

// A profile's file name is its connection name and this.
inline constexpr std::string_view kExtension = ".ini";

} // namespace ProfileFormat
