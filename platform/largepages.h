// SPDX-License-Identifier: MIT
#pragma once

// Big buffers backed by large pages where the system offers them: a buffer of a hundred
// megabytes is otherwise faulted in four kilobytes at a time, tens of thousands of traps
// before its first byte is of use.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Platform {

// Asks that the pages of [data, data + size) not yet touched come as large pages. Only
// whole aligned large pages inside the range are asked for, so nothing outside it changes;
// a buffer too small to hold one, or a system without them, is left as it is. Advice only:
// the bytes and their size are the same either way.
inline void AdviseLargePages(const void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t { 2 } << 20;
    if (size < 2 * kLarge)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (start + size) & ~(kLarge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

// The elements of a vector about to grow to at least count, in a buffer advised as above
// before anything is copied into it: a vector's own growth copies into fresh pages first.
template <typename TVector> void ReserveLarge(TVector& vector, std::size_t count)
{
    if (count <= vector.capacity())
        return;
    TVector bigger;
    bigger.reserve(count);
    AdviseLargePages(bigger.data(), count * sizeof(typename TVector::value_type));
    bigger.assign(vector.begin(), vector.end());
    vector.swap(bigger);
}

} // namespace Platform
