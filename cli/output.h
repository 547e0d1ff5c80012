// SPDX-License-Identifier: MIT
#pragma once

// Turning the program's CP1252 strings into what the terminal and JSON readers get.

#include <QJsonValue>

#include <string>
#include <string_view>

namespace Cli {

// UTF-8 for a terminal: control characters (which a name from the installation may hold,
// and which could steer the terminal) are shown as \t, \n, \r or \xNN; keepTabs leaves
// TABs as they are (diff lines).
std::string Shown(std::string_view cp1252, bool keepTabs = false);

// The text exactly, as a JSON string.
QJsonValue JsonText(std::string_view cp1252);

} // namespace Cli
