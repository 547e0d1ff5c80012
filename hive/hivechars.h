// SPDX-License-Identifier: MIT
#pragma once

// The character classes of Wine's hive reader. Characters past the end of a text read as
// NUL, so that the parsing reads like Wine's C code.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace Hive {

inline unsigned char At(std::string_view s, std::size_t i)
{
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

inline bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsXDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline unsigned HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

inline std::size_t SkipSpaces(std::string_view s, std::size_t i)
{
    while (IsSpace(At(s, i)))
        ++i;
    return i;
}

// A blank within a line: white space other than the line's end.
inline bool IsBlank(unsigned char c)
{
    return c != '\n' && IsSpace(c);
}

// The bytes at which a scan over plain ASCII must stop and look: every byte from 0x80 on,
// which may decode to another unit, and the ones named.
constexpr std::array<bool, 256> NonAsciiAnd(std::initializer_list<unsigned char> named)
{
    std::array<bool, 256> stops {};
    for (unsigned c = 0x80; c < 256; ++c)
        stops[c] = true;
    for (const unsigned char c : named)
        stops[c] = true;
    return stops;
}

} // namespace Hive
