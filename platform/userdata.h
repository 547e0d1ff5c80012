// SPDX-License-Identifier: MIT
#pragma once

// Where Zorvik keeps data of its own (the restore bundles): on Linux $XDG_DATA_HOME/zorvik
// ($XDG_DATA_HOME unset or not absolute: ~/.local/share/zorvik), on Windows
// %LOCALAPPDATA%\Zorvik. Nothing is created.

#include <filesystem>

namespace Platform {

std::filesystem::path UserDataFolder();

} // namespace Platform
