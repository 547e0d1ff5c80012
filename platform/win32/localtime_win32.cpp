// SPDX-License-Identifier: MIT
#include "localtime.h"

#include <windows.h>

namespace Platform {

std::optional<TCivilTime> ToLocalTime(std::int64_t secondsUtc)
{
    // FILETIME counts 100 ns from 1601; the system's own time zone rules convert it.
    constexpr std::int64_t kSecondsFrom1601 = 11644473600;
    if (secondsUtc < -kSecondsFrom1601 || secondsUtc > 900000000000)
        return std::nullopt;
    const auto ticks = static_cast<ULONGLONG>(secondsUtc + kSecondsFrom1601) * 10000000ULL;
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffULL);
    file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utc;
    SYSTEMTIME local;
    if (!FileTimeToSystemTime(&file, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::nullopt;
    return TCivilTime { local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond };
}

} // namespace Platform
