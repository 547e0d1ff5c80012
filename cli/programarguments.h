// SPDX-License-Identifier: MIT
#pragma once

// What zorvik-cli takes from its system at start: its arguments as UTF-8, a console that
// shows UTF-8, and whether the planner's data lives in Wine prefixes there. One source
// file per system implements these; the commands never ask which system they run on.

#include <string>
#include <vector>

namespace Cli {

// The arguments without the program's name, UTF-8. On Windows they are read as UTF-16
// from the system, whatever the code page; argc and argv serve elsewhere.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Sets the console up for UTF-8 output (Windows' console code page); nothing elsewhere.
void PrepareConsole();

// True where the planner runs under Wine and --prefix and prefixes have a meaning; false
// on Windows, where the current user's registry is the one installation.
bool UsesWinePrefixes();

} // namespace Cli
