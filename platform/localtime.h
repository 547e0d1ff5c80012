// SPDX-License-Identifier: MIT
#pragma once

// Moments stored in UTC (ISO 8601, as restore bundles keep their start) shown in the
// user's local time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A date and time of day as a clock shows it.
struct TCivilTime {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    bool operator==(const TCivilTime&) const = default;
};

// Seconds since 1970 (UTC) of "YYYY-MM-DDTHH:MM[:SS[.fraction]][Z]"; a space may stand for
// the "T". Nothing for any other text or an impossible date.
std::optional<std::int64_t> ParseUtcTime(std::string_view iso);

// The moment in the user's time zone, daylight saving included; nothing when the system
// cannot convert it. One back end per system.
std::optional<TCivilTime> ToLocalTime(std::int64_t secondsUtc);

// "YYYY-MM-DD HH:MM:SS".
std::string FormatCivilTime(const TCivilTime& time);

// ParseUtcTime, ToLocalTime and FormatCivilTime in one; nothing when a step fails.
std::optional<std::string> LocalTimeText(std::string_view iso);

} // namespace Platform
