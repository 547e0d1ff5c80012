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

// When a window blocked for a piece of work shows itself busy: once the work has gone on
// longer than visibleAfterMs. The work calls Tick now and then; a walk calls it for every
// file, so the clock is read at the first call and at every kTicksPerLook-th one after it.
class TBusyClock final {
public:
    static constexpr std::uint32_t kVisibleAfterMs = 300;
    static constexpr std::uint32_t kTicksPerLook = 64;

    explicit TBusyClock(std::uint32_t visibleAfterMs = kVisibleAfterMs)
        : start_(GetTickCount())
        , visibleAfterMs_(visibleAfterMs)
    {
    }

    // True once: at the first look after the time has run out.
    bool Tick()
    {
        if (ranOut_ || ticks_++ % kTicksPerLook != 0
            || TicksBetween(start_, GetTickCount()) < visibleAfterMs_)
            return false;
        ranOut_ = true;
        return true;
    }

private:
    std::uint32_t start_;
    std::uint32_t visibleAfterMs_;
    std::uint32_t ticks_ = 0;
    bool ranOut_ = false;
};

} // namespace Platform
