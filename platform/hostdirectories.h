#pragma once

#include "wineprefix.h"

#include <string>

namespace Platform {

inline constexpr const char* kDirectoriesKey = "Software\\vinta\\Plansmith\\1.0\\Directories";
inline constexpr const char* kFurnitureKey = "Software\\vinta\\Plansmith\\1.0\\FurnitureK2";
inline constexpr const char* kGadgetsKey = "Software\\vinta\\Plansmith\\1.0\\GadgetsK2";

struct THostDirectories {
    std::string AgencyDir; // ends with a backslash once read
    std::string ImportDir; // ends with a backslash once read
    bool NoInstallation = true;
};

// Reads the planner's directories from the registry: key and the values "PathName",
// "ImportUNI" and "Agency" required; a value that is not text ends the reading with the
// installation counted as found.
THostDirectories ReadDirectories(const TWinePrefix& prefix);

} // namespace Platform
