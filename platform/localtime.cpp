// SPDX-License-Identifier: MIT
#include "localtime.h"

#include <chrono>
#include <cstdio>

namespace Platform {

namespace {

// Reads count digits at text[at]; false when any is not a digit.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    // The bounds test comes before the first read, so a short text gives false and the callers'
    // later index never runs past the end.
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

// Works by fixed positions up to the minutes, then lets an index walk over the optional rest.
// "1970-01-02T00:00:01Z" is day 1 plus one second and gives 86401.
std::optional<std::int64_t> ParseUtcTime(std::string_view iso)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The size test stands ahead of iso[4]: sixteen characters are just "YYYY-MM-DDTHH:MM", so
    // each fixed index after it is in range.
    if (!Digits(iso, 0, 4, year) || iso.size() < 16 || iso[4] != '-' || !Digits(iso, 5, 2, month)
        || iso[7] != '-' || !Digits(iso, 8, 2, day) || (iso[10] != 'T' && iso[10] != ' ')
        || !Digits(iso, 11, 2, hour) || iso[13] != ':' || !Digits(iso, 14, 2, minute))
        return std::nullopt;
    std::size_t at = 16;
    if (at < iso.size() && iso[at] == ':') {
        if (!Digits(iso, at + 1, 2, second))
            return std::nullopt;
        at += 3;
        if (at < iso.size() && (iso[at] == '.' || iso[at] == ',')) {
            ++at;
            const std::size_t digits = at;
            while (at < iso.size() && iso[at] >= '0' && iso[at] <= '9')
                ++at;
            // A point or comma needs at least one digit after it. The digits are only skipped, so
            // the result is cut to whole seconds.
            if (at == digits)
                return std::nullopt;
        }
    }
    if (at < iso.size() && iso[at] == 'Z')
        ++at;
    // Text left over refuses the whole, so an offset such as "+02:00" is not taken for UTC. A leap
    // second written as 60 is refused too.
    if (at != iso.size() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const std::chrono::year_month_day date { std::chrono::year(year),
        std::chrono::month(static_cast<unsigned>(month)), std::chrono::day(static_cast<unsigned>(day)) };
    // Refuses what the digits alone let through, such as month 13 or 29 February 2023.
    if (!date.ok())
        return std::nullopt;
    // The day count is negative before 1970, and the time of day is still added forwards:
    // 1969-12-31 23:59:59 gives -86400 + 86399 = -1.
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    return static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string FormatCivilTime(const TCivilTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month, time.Day,
        time.Hour, time.Minute, time.Second);
    return text;
}

std::optional<std::string> LocalTimeText(std::string_view iso)
{
    const std::optional<std::int64_t> seconds = ParseUtcTime(iso);
    if (!seconds)
        return std::nullopt;
    const std::optional<TCivilTime> local = ToLocalTime(*seconds);
    if (!local)
        return std::nullopt;
    return FormatCivilTime(*local);
}

} // namespace Platform
