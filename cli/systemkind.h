// SPDX-License-Identifier: MIT
#pragma once

// Where the planner's data lives on the system the program was built for: the one thing
// zorvik-cli's commands tell apart, at the help and at the prefixes command.

namespace Cli {

// True where the planner runs under Wine and --prefix and prefixes have a meaning; false
// on Windows, where the current user's registry is the one installation.
#ifdef _WIN32
inline constexpr bool kUsesWinePrefixes = false;
#else
inline constexpr bool kUsesWinePrefixes = true;
#endif

} // namespace Cli
