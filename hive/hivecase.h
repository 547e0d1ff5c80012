// SPDX-License-Identifier: MIT
#pragma once

// Wine compares key and value names UTF-16 unit by unit, ignoring case: each unit folds to
// its simple lower case (Unicode's UnicodeData mapping, surrogates unchanged).

#include <string>
#include <string_view>

namespace Hive {

// The lower case of a unit from U+0080 on.
char16_t FoldNonAscii(char16_t unit);

inline char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= 'A' && unit <= 'Z') ? static_cast<char16_t>(unit + 32) : unit;
    return FoldNonAscii(unit);
}

std::u16string FoldCase(std::u16string_view name);
bool NamesEqual(std::u16string_view a, std::u16string_view b);

} // namespace Hive
