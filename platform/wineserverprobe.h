// SPDX-License-Identifier: MIT
#pragma once

// Whether a wineserver runs for a prefix. While one runs, Wine holds the prefix's registry
// in memory and writes it back when the server exits, so any change made to user.reg in
// the meantime is lost.

#include "wineprefix.h"

#include <filesystem>

namespace Platform {

// Where wineserver keeps its per-prefix folders.
inline constexpr const char* kServerTmpRoot = "/tmp";

// Whether a wineserver runs for the prefix: its folder server-<dev>-<inode> (below
// <tmpRoot>/.wine-<uid>/, or below <tmpRoot>/<name>/ with <name> read from the file
// <prefix>/wineserver) holds "socket" and a "lock" file that another process has locked.
bool WineServerRunning(const TWinePrefix& prefix, const std::filesystem::path& tmpRoot = kServerTmpRoot);

} // namespace Platform
