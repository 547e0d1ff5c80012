// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Catalogue {

// The part of a registry value name in front of its first ":"; the whole name when it has
// none, so a name that begins with ":" gives an empty block name.
std::string BlockNameOf(std::string_view valueName);

// One installed catalogue item, attached to its combo-box line. All strings are CP1252.
class TMoebelItem final {
public:
    TMoebelItem(std::string valueName, std::string displayText);

    std::string ValueName; // the registry value's name, as listed; the deletion uses it
    std::string DisplayText; // the value's text: the line's caption
    std::string BlockName; // names the script block and the preview picture
    std::string PreviewFile; // Windows path of the preview once found; empty until then
};

} // namespace Catalogue
