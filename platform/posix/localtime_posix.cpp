// SPDX-License-Identifier: MIT
#include "localtime.h"

#include <ctime>

namespace Platform {

// Converts UTC seconds to local calendar fields; a value that time_t or localtime_r cannot hold
// gives nullopt.
std::optional<TCivilTime> ToLocalTime(std::int64_t secondsUtc)
{
    const auto seconds = static_cast<std::time_t>(secondsUtc);
    if (static_cast<std::int64_t>(seconds) != secondsUtc)
        return std::nullopt;
    std::tm local {};
    if (!::localtime_r(&seconds, &local))
        return std::nullopt;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return TCivilTime { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec };
}

} // namespace Platform
