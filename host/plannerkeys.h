// SPDX-License-Identifier: MIT
#pragma once

// Where the planner keeps its data in the registry, below HKEY_CURRENT_USER.

namespace Host {

inline constexpr const char* kDirectoriesKey = "Software\\vinta\\Plansmith\\1.0\\Directories";
inline constexpr const char* kFurnitureKey = "Software\\vinta\\Plansmith\\1.0\\FurnitureK2";
inline constexpr const char* kGadgetsKey = "Software\\vinta\\Plansmith\\1.0\\GadgetsK2";

// The keys a start-up reads: the directories and both lists.
inline constexpr const char* kStartUpKeys[] = { kDirectoriesKey, kFurnitureKey, kGadgetsKey };

} // namespace Host
