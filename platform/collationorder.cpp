// SPDX-License-Identifier: MIT
#include "collation.h"

#include <algorithm>
#include <numeric>

namespace Platform {

std::vector<std::size_t> StableOrderByCompare(
    const TCaptionCollator& collator, const std::vector<std::string_view>& texts)
{
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return collator.Compare(texts[a], texts[b]) < 0; });
    return order;
}

} // namespace Platform
