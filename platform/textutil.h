// SPDX-License-Identifier: MIT
#pragma once

// Text helpers for the program's strings: std::string of Windows-1252 bytes.
// File names on disk are UTF-8 (UTF-16 on Windows); conversion happens here, at the boundary.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The Unicode code point of a CP1252 byte. The five bytes CP1252 leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same value, as Windows does,
// so every byte round-trips.
char32_t Cp1252ToUnicode(unsigned char byte);

// The CP1252 byte of a code point, or nothing when CP1252 has no such character.
std::optional<unsigned char> UnicodeToCp1252(char32_t codePoint);

// The byte that stands in for a character CP1252 lacks (Windows' default character).
inline constexpr char kReplacementChar = '?';

std::string Cp1252ToUtf8(std::string_view text);

// A name from outside (CP1252) as it may be shown on one line, still CP1252: every control
// character (codes below 32, 127, and the C1 codes CP1252 leaves unassigned) is written out
// visibly, as \t, \n, \r, otherwise \x with two hex digits; a tab stays when keepTabs.
// The window and the command line show names alike through it.
std::string VisibleText(std::string_view cp1252, bool keepTabs = false);

// Decodes UTF-8. A character CP1252 lacks, and every byte of an invalid UTF-8 sequence,
// becomes kReplacementChar; *lossless (when given) tells whether that happened.
std::string Utf8ToCp1252(std::string_view utf8, bool* lossless = nullptr);

// UTF-16 to CP1252 and back; a surrogate pair is one character, a lone surrogate one
// that CP1252 lacks.
std::string Utf16ToCp1252(std::u16string_view utf16, bool* lossless = nullptr);
std::u16string Cp1252ToUtf16(std::string_view text);

// The first units of UTF-16LE text (utf16le holds units of them) while they are ASCII
// other than NUL, written to out as their bytes a group of four or eight at a time:
// how many it wrote, a multiple of four (0 where there is no vector code). The caller
// converts from there on.
std::size_t AsciiUnitsToBytes(const char* utf16le, std::size_t units, char* out);

// "A".."Z" to "a".."z"; every other byte, umlauts included, stays.
// The byte forms are inline: the script parser calls them for every byte of a file.
std::string LowerAscii(std::string_view text);
inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Removes leading and trailing bytes with codes up to 32.
inline std::string_view TrimView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(begin, end - begin);
}
std::string Trim(std::string_view text);

// memcmp(a, b, size) == 0 without the call, eight bytes at a time: for the short names
// and markers a script parse compares millions of times.
inline bool EqualBytes(const char* a, const char* b, std::size_t size)
{
    for (; size >= 8; a += 8, b += 8, size -= 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x != y)
            return false;
    }
    for (; size > 0; ++a, ++b, --size)
        if (*a != *b)
            return false;
    return true;
}

// text.find(needle, from) for a short needle that is usually found a few bytes on: the
// first bytes are looked at by hand, a longer stretch through memchr.
inline std::size_t FindBytes(std::string_view text, std::string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    if (n == 0)
        return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < n)
        return std::string_view::npos;
    const char* const data = text.data();
    const char first = needle[0];
    const std::size_t lastStart = text.size() - n;
    std::size_t i = from;
    while (i <= lastStart) {
        const std::size_t byHand = std::min(lastStart + 1, i + 32);
        for (; i < byHand; ++i)
            if (data[i] == first && EqualBytes(data + i + 1, needle.data() + 1, n - 1))
                return i;
        if (i > lastStart)
            break;
        const void* at = std::memchr(data + i, first, lastStart + 1 - i);
        if (!at)
            break;
        i = static_cast<std::size_t>(static_cast<const char*>(at) - data);
    }
    return std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix);
bool Contains(std::string_view text, std::string_view part);

// Each name with suffix appended, in the same order.
std::vector<std::string> WithSuffix(const std::vector<std::string>& names, std::string_view suffix);

} // namespace Platform
