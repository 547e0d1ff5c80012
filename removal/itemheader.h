// SPDX-License-Identifier: MIT
#pragma once

// An item's block header, the one rule for the scan, the plan and zorvik-cli's survey and
// audit: "function", then "furn" or "serv" followed by the item's block name (ASCII
// letters in any case), then "(".

#include <string>
#include <string_view>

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

} // namespace Removal
