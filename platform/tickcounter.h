// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace Platform {

// Milliseconds from a monotonic clock, 32 bits wide: wraps about every 49.7 days.
std::uint32_t GetTickCount();

// Milliseconds from start to now, correct across one wrap of the counter.
inline std::uint32_t TicksBetween(std::uint32_t start, std::uint32_t now)
{
    return now - start;
}

} // namespace Platform
