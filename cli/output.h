// SPDX-License-Identifier: MIT
#pragma once

// Turning the program's CP1252 strings into what the terminal and JSON readers get.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Cli {

// A JSON value of the documents zorvik-cli prints; members are kept sorted by name.
using TJson = nlohmann::json;

// UTF-8 for a terminal: control characters (which a name from the installation may hold,
// and which could steer the terminal) are shown as \t, \n, \r or \xNN; keepTabs leaves
// TABs as they are (diff lines).
std::string Shown(std::string_view cp1252, bool keepTabs = false);

// The text exactly, as a JSON string.
TJson JsonText(std::string_view cp1252);

// Bytes that should be UTF-8 (host paths, names from the home), as a JSON string: a byte
// that is not part of a well-formed character becomes U+FFFD.
TJson JsonUtf8(std::string_view bytes);

} // namespace Cli
