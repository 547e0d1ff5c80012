// SPDX-License-Identifier: MIT
#pragma once

namespace Cli {

// The program's exit codes, as --help and the README list them.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNotDone = 1; // an item not deleted, audit findings, a restore conflict
inline constexpr int kExitUsage = 2; // bad command line, unknown or ambiguous ITEM
inline constexpr int kExitPlannerRunning = 3;
inline constexpr int kExitNoInstallation = 4;

} // namespace Cli
