// SPDX-License-Identifier: MIT
#pragma once

// An item's block header, the one rule for the scan, the plan and zorvik-cli's survey and
// audit: "function", then "furn" or "serv" followed by the item's block name (ASCII
// letters in any case), then "(".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Removal {

class TItemHeader final {
public:
    explicit TItemHeader(std::string_view blockName);

    // The two header names, lower case, as TScriptBlock::HeaderName holds them.
    const std::string& FurnName() const { return furn_; }
    const std::string& ServName() const { return serv_; }

    // Whether a collected block's header name is the item's.
    bool Names(std::string_view headerName) const { return headerName == furn_ || headerName == serv_; }

    // Whether a lower-cased script line is the item's header: "function", one of the two
    // names at its first occurrence in the line, then "(" (blanks and TABs between).
    bool IsHeaderLine(std::string_view lowerLine) const;

private:
    std::string furn_;
    std::string serv_;
};

// The header names of many items at once, with the same answers as a set of every
// item's FurnName() and ServName(), but without a copy of them: an open-addressing table
// of item indexes keyed by the folded block name, whose names are read back through
// nameAt. nameAt must stay valid, and give the same names, as long as the set is used.
class TItemHeaderSet final {
public:
    using TNameAt = std::function<std::string_view(std::uint32_t)>;

    TItemHeaderSet(std::size_t count, TNameAt nameAt);

    // Whether headerName is the FurnName() or the ServName() of one of the items.
    bool Contains(std::string_view headerName) const;

    // The length of the longest header name (0 without items).
    std::size_t Longest() const { return longest_; }

private:
    // The slot of the item whose block name folds as name does, or the empty slot where
    // such an item would go.
    std::size_t SlotOf(std::string_view name) const;

    TNameAt nameAt_;
    std::vector<std::uint32_t> slots_; // item index + 1; 0 is an empty slot
    std::size_t longest_ = 0;
};

} // namespace Removal
