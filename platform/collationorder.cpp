// SPDX-License-Identifier: MIT
#include "collation.h"

#include <limits>
#include <stdexcept>

#include <algorithm>
#include <numeric>

namespace Platform {

std::vector<std::uint32_t> Indices(std::size_t count)
{
    // The check comes before the allocation and keeps each index within 32 bits, so iota cannot
    // wrap round to 0.
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many texts to sort");
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), std::uint32_t { 0 });
    return order;
}

std::vector<std::uint32_t> StableOrderByCompare(
    const TCaptionCollator& collator, std::size_t count, const TCaptionCollator::TTextAt& textAt)
{
    std::vector<std::uint32_t> order = Indices(count);
    // Starting from ascending indices is what makes equal texts keep their order: "b", "A", "a"
    // give 1, 2, 0 when Compare ignores case.
    std::stable_sort(order.begin(), order.end(),
        [&](std::uint32_t a, std::uint32_t b) { return collator.Compare(textAt(a), textAt(b)) < 0; });
    return order;
}

} // namespace Platform
