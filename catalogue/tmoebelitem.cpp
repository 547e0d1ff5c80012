// SPDX-License-Identifier: MIT
#include "tmoebelitem.h"

#include <utility>

namespace Catalogue {

// Builds a catalogue item from a registry value's name and text, deriving the block name once, at
// construction: "servTisch:1" gives "servTisch".
std::string BlockNameOf(std::string_view valueName)
{
    return std::string(valueName.substr(0, valueName.find(':')));
}

// BlockName is taken from the member, as the parameter has been moved from; ValueName must
// therefore stay declared before it.
TMoebelItem::TMoebelItem(std::string valueName, std::string displayText)
    : ValueName(std::move(valueName))
    , DisplayText(std::move(displayText))
    , BlockName(BlockNameOf(ValueName))
{
}

} // namespace Catalogue
