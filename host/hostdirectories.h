// SPDX-License-Identifier: MIT
#pragma once

// The planner's directories as its registry key records them.

#include "plannerkeys.h"

#include "wineprefix.h"

#include <string>

namespace Host {

struct THostDirectories {
    std::string AgencyDir; // ends with a backslash once read
    std::string ImportDir; // ends with a backslash once read
    bool NoInstallation = true;
};

// Reads the planner's directories from the registry: key and the values "PathName",
// "ImportUNI" and "Agency" required; a value that is not text ends the reading with the
// installation counted as found.
THostDirectories ReadDirectories(const Platform::TWinePrefix& prefix);

} // namespace Host
