// SPDX-License-Identifier: MIT
#include "userdata.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Platform {

std::filesystem::path UserDataFolder()
{
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env)
            home = env;
        else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "zorvik";
}

} // namespace Platform
