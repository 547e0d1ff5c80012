// SPDX-License-Identifier: MIT
#include "userdata.h"

#include "folderhandle.h"

#include <cstdlib>

namespace Platform {

std::filesystem::path UserDataFolder()
{
    // Only an absolute path is taken; an unset, empty or relative value falls back to the home
    // folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "zorvik";
    return HomeFolder() / ".local" / "share" / "zorvik";
}

} // namespace Platform
