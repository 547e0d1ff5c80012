// SPDX-License-Identifier: MIT
#pragma once

// Quoted text as Wine reads it in key paths, value names and string data.

#include "hivechars.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Hive {

// Decodes one character of a quoted run at text[p] (Wine's parse_strW, one step): puts
// 0 to 2 UTF-16 units into units and advances p. -1 for a '\' that ends the text.
int DecodeUnit(std::string_view text, std::size_t& p, char16_t units[2]);

// DecodeUnit, with the plain characters and the escaped backslash of key and value names
// handled inline.
inline int DecodeUnitQuick(std::string_view text, std::size_t& p, char16_t units[2])
{
    const unsigned char c = At(text, p);
    if (c != '\\' && c != 0 && c < 0x80) {
        units[0] = c;
        ++p;
        return 1;
    }
    if (c == '\\' && At(text, p + 1) == '\\') {
        units[0] = u'\\';
        p += 2;
        return 1;
    }
    if (c == '\\' && At(text, p + 1) == 'x' && IsXDigit(At(text, p + 2))) {
        p += 2;
        unsigned unit = 0;
        for (int digits = 0; digits < 4 && IsXDigit(At(text, p)); ++digits, ++p)
            unit = unit * 16 + HexValue(At(text, p));
        units[0] = static_cast<char16_t>(unit);
        return 1;
    }
    return DecodeUnit(text, p, units);
}

// Decodes a quoted run as Wine does, from text[pos] up to the first unescaped endChar:
// escapes \a \b \e \f \n \r \t \v, \x with 1 to 4 hex digits, octal \0..\7 with up to 3
// digits, any other \c as c; raw UTF-8 is decoded and invalid UTF-8 bytes are dropped.
// Returns the offset just past endChar, or nothing when endChar is missing.
std::optional<std::size_t> DecodeString(
    std::string_view text, std::size_t pos, char endChar, std::u16string& out);

// DecodeString with npos for a missing end (an optional returned in registers is written to
// the stack a byte at a time and read back whole, a stall per name or text).
std::size_t DecodeRun(std::string_view text, std::size_t pos, char endChar, std::u16string& out);

// A string value's text: its UTF-16LE data up to the first NUL.
std::u16string StringData(std::string_view data);

} // namespace Hive
