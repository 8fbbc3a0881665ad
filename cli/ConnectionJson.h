#pragma once

// The JSON the command line reads and writes. These shapes are kept stable
// for scripts (the README lists them):
//   a connection: {"name", "file", "scheme", "server", "event_address",
//                  "event_port", "reg_node", "active", "owner"}
//   a bundle:     {"format": "tolmar7-connections/1",
//                  "connections": [{"name", "scheme", "server",
//                                   "event_address", "event_port"}, ...]}

#include "store/ConnectionProfile.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

inline constexpr const char *kBundleFormat = "tolmar7-connections/1";

Json ConnectionJson(const StoredProfile &stored, bool active);
Json BundleJson(const std::vector<ConnectionProfile> &connections);

// The connections of a bundle, in its order. Throws CliError, naming
// `source`, for a text that is not JSON, not this format, or not of this
// shape, and for a name given twice. Names and values are checked by the
// caller (CheckEntered), before anything is written.
std::vector<ConnectionProfile> ParseBundle(const std::string &text, const std::string &source);

// The text of `json`, indented, with a final newline. A name read from disk
// need not be UTF-8: `strict` refuses it (CliError), for a bundle that must
// give the very name back; otherwise it is shown with U+FFFD.
std::string JsonText(const Json &json, bool strict = false);
