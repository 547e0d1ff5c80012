// SPDX-License-Identifier: MIT
#include "hiveparser.h"

#include "textutil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <stdexcept>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Platform::Hive {

namespace {

// One physical line: content is [Begin, ContentEnd), End is past the '\n'.
struct TLine {
    std::size_t Begin = 0;
    std::size_t ContentEnd = 0;
    std::size_t End = 0;
};

// Wine reads lines with fgets and strips the '\n' and one '\r' before it.
TLine LineAt(std::string_view file, std::size_t begin)
{
    TLine line { begin, file.size(), file.size() };
    const void* nl = std::memchr(file.data() + begin, '\n', file.size() - begin);
    if (nl) {
        line.ContentEnd = static_cast<std::size_t>(static_cast<const char*>(nl) - file.data());
        line.End = line.ContentEnd + 1;
        if (line.ContentEnd > begin && file[line.ContentEnd - 1] == '\r')
            --line.ContentEnd;
    }
    return line;
}

// Begin of the line that ends at end (just past its '\n', or the file's end).
std::size_t LineStartBefore(std::string_view file, std::size_t end)
{
    std::size_t k = end;
    if (k > 0 && file[k - 1] == '\n')
        --k;
    const void* nl = k > 0 ? ::memrchr(file.data(), '\n', k) : nullptr;
    return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - file.data()) + 1 : 0;
}

std::string_view Content(std::string_view file, const TLine& line)
{
    return file.substr(line.Begin, line.ContentEnd - line.Begin);
}

// Characters past the end read as NUL, so the parsing below reads like Wine's C code.
unsigned char At(std::string_view s, std::size_t i)
{
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsXDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

std::size_t SkipSpaces(std::string_view s, std::size_t i)
{
    while (IsSpace(At(s, i)))
        ++i;
    return i;
}

// strtoul(s + i, &end, 16) as the C library does it, saturating at ULONG_MAX.
unsigned long StrToUlHex(std::string_view s, std::size_t i, std::size_t& end)
{
    const std::size_t start = i;
    i = SkipSpaces(s, i);
    bool negative = false;
    if (At(s, i) == '+' || At(s, i) == '-') {
        negative = At(s, i) == '-';
        ++i;
    }
    if (At(s, i) == '0' && (At(s, i + 1) == 'x' || At(s, i + 1) == 'X') && IsXDigit(At(s, i + 2)))
        i += 2;
    if (!IsXDigit(At(s, i))) {
        end = start;
        return 0;
    }
    unsigned long value = 0;
    bool overflow = false;
    while (IsXDigit(At(s, i))) {
        if (value > (ULONG_MAX >> 4))
            overflow = true;
        value = (value << 4) | HexValue(At(s, i));
        ++i;
    }
    end = i;
    if (overflow)
        return ULONG_MAX;
    return negative ? 0UL - value : value;
}

// The units as UTF-16LE bytes. Only a big-endian machine needs them copied: on a
// little-endian one a text's units are those bytes already.
void AppendUtf16Le(std::string& out, std::u16string_view text)
{
    std::size_t at = out.size();
    out.resize(at + text.size() * 2);
    for (const char16_t unit : text) {
        out[at++] = static_cast<char>(unit & 0xFF);
        out[at++] = static_cast<char>(unit >> 8);
    }
}

// Case folding maps each UTF-16 unit to its simple lower case (Unicode's UnicodeData
// mapping, as Qt's QChar::toLower has it; surrogates stay). The mapping is kept here as runs
// of units (first, last, step between units, distance to the lower case), so that reading
// a hive needs no other library; the tests hold it against Qt's for every unit.
struct TFoldRun {
    char16_t First;
    char16_t Last;
    std::uint8_t Step;
    std::int32_t Delta;
};

constexpr TFoldRun kFoldRuns[] = { { 0x0041, 0x005A, 1, 32 }, { 0x00C0, 0x00D6, 1, 32 },
    { 0x00D8, 0x00DE, 1, 32 }, { 0x0100, 0x012E, 2, 1 }, { 0x0132, 0x0136, 2, 1 }, { 0x0139, 0x0147, 2, 1 },
    { 0x014A, 0x0176, 2, 1 }, { 0x0178, 0x0178, 1, -121 }, { 0x0179, 0x017D, 2, 1 },
    { 0x0181, 0x0181, 1, 210 }, { 0x0182, 0x0184, 2, 1 }, { 0x0186, 0x0186, 1, 206 },
    { 0x0187, 0x0187, 1, 1 }, { 0x0189, 0x018A, 1, 205 }, { 0x018B, 0x018B, 1, 1 }, { 0x018E, 0x018E, 1, 79 },
    { 0x018F, 0x018F, 1, 202 }, { 0x0190, 0x0190, 1, 203 }, { 0x0191, 0x0191, 1, 1 },
    { 0x0193, 0x0193, 1, 205 }, { 0x0194, 0x0194, 1, 207 }, { 0x0196, 0x0196, 1, 211 },
    { 0x0197, 0x0197, 1, 209 }, { 0x0198, 0x0198, 1, 1 }, { 0x019C, 0x019C, 1, 211 },
    { 0x019D, 0x019D, 1, 213 }, { 0x019F, 0x019F, 1, 214 }, { 0x01A0, 0x01A4, 2, 1 },
    { 0x01A6, 0x01A6, 1, 218 }, { 0x01A7, 0x01A7, 1, 1 }, { 0x01A9, 0x01A9, 1, 218 },
    { 0x01AC, 0x01AC, 1, 1 }, { 0x01AE, 0x01AE, 1, 218 }, { 0x01AF, 0x01AF, 1, 1 },
    { 0x01B1, 0x01B2, 1, 217 }, { 0x01B3, 0x01B5, 2, 1 }, { 0x01B7, 0x01B7, 1, 219 },
    { 0x01B8, 0x01B8, 1, 1 }, { 0x01BC, 0x01BC, 1, 1 }, { 0x01C4, 0x01C4, 1, 2 }, { 0x01C5, 0x01C5, 1, 1 },
    { 0x01C7, 0x01C7, 1, 2 }, { 0x01C8, 0x01C8, 1, 1 }, { 0x01CA, 0x01CA, 1, 2 }, { 0x01CB, 0x01DB, 2, 1 },
    { 0x01DE, 0x01EE, 2, 1 }, { 0x01F1, 0x01F1, 1, 2 }, { 0x01F2, 0x01F4, 2, 1 }, { 0x01F6, 0x01F6, 1, -97 },
    { 0x01F7, 0x01F7, 1, -56 }, { 0x01F8, 0x021E, 2, 1 }, { 0x0220, 0x0220, 1, -130 },
    { 0x0222, 0x0232, 2, 1 }, { 0x023A, 0x023A, 1, 10795 }, { 0x023B, 0x023B, 1, 1 },
    { 0x023D, 0x023D, 1, -163 }, { 0x023E, 0x023E, 1, 10792 }, { 0x0241, 0x0241, 1, 1 },
    { 0x0243, 0x0243, 1, -195 }, { 0x0244, 0x0244, 1, 69 }, { 0x0245, 0x0245, 1, 71 },
    { 0x0246, 0x024E, 2, 1 }, { 0x0370, 0x0372, 2, 1 }, { 0x0376, 0x0376, 1, 1 }, { 0x037F, 0x037F, 1, 116 },
    { 0x0386, 0x0386, 1, 38 }, { 0x0388, 0x038A, 1, 37 }, { 0x038C, 0x038C, 1, 64 },
    { 0x038E, 0x038F, 1, 63 }, { 0x0391, 0x03A1, 1, 32 }, { 0x03A3, 0x03AB, 1, 32 }, { 0x03CF, 0x03CF, 1, 8 },
    { 0x03D8, 0x03EE, 2, 1 }, { 0x03F4, 0x03F4, 1, -60 }, { 0x03F7, 0x03F7, 1, 1 }, { 0x03F9, 0x03F9, 1, -7 },
    { 0x03FA, 0x03FA, 1, 1 }, { 0x03FD, 0x03FF, 1, -130 }, { 0x0400, 0x040F, 1, 80 },
    { 0x0410, 0x042F, 1, 32 }, { 0x0460, 0x0480, 2, 1 }, { 0x048A, 0x04BE, 2, 1 }, { 0x04C0, 0x04C0, 1, 15 },
    { 0x04C1, 0x04CD, 2, 1 }, { 0x04D0, 0x052E, 2, 1 }, { 0x0531, 0x0556, 1, 48 },
    { 0x10A0, 0x10C5, 1, 7264 }, { 0x10C7, 0x10C7, 1, 7264 }, { 0x10CD, 0x10CD, 1, 7264 },
    { 0x13A0, 0x13EF, 1, 38864 }, { 0x13F0, 0x13F5, 1, 8 }, { 0x1C90, 0x1CBA, 1, -3008 },
    { 0x1CBD, 0x1CBF, 1, -3008 }, { 0x1E00, 0x1E94, 2, 1 }, { 0x1E9E, 0x1E9E, 1, -7615 },
    { 0x1EA0, 0x1EFE, 2, 1 }, { 0x1F08, 0x1F0F, 1, -8 }, { 0x1F18, 0x1F1D, 1, -8 }, { 0x1F28, 0x1F2F, 1, -8 },
    { 0x1F38, 0x1F3F, 1, -8 }, { 0x1F48, 0x1F4D, 1, -8 }, { 0x1F59, 0x1F5F, 2, -8 },
    { 0x1F68, 0x1F6F, 1, -8 }, { 0x1F88, 0x1F8F, 1, -8 }, { 0x1F98, 0x1F9F, 1, -8 },
    { 0x1FA8, 0x1FAF, 1, -8 }, { 0x1FB8, 0x1FB9, 1, -8 }, { 0x1FBA, 0x1FBB, 1, -74 },
    { 0x1FBC, 0x1FBC, 1, -9 }, { 0x1FC8, 0x1FCB, 1, -86 }, { 0x1FCC, 0x1FCC, 1, -9 },
    { 0x1FD8, 0x1FD9, 1, -8 }, { 0x1FDA, 0x1FDB, 1, -100 }, { 0x1FE8, 0x1FE9, 1, -8 },
    { 0x1FEA, 0x1FEB, 1, -112 }, { 0x1FEC, 0x1FEC, 1, -7 }, { 0x1FF8, 0x1FF9, 1, -128 },
    { 0x1FFA, 0x1FFB, 1, -126 }, { 0x1FFC, 0x1FFC, 1, -9 }, { 0x2126, 0x2126, 1, -7517 },
    { 0x212A, 0x212A, 1, -8383 }, { 0x212B, 0x212B, 1, -8262 }, { 0x2132, 0x2132, 1, 28 },
    { 0x2160, 0x216F, 1, 16 }, { 0x2183, 0x2183, 1, 1 }, { 0x24B6, 0x24CF, 1, 26 }, { 0x2C00, 0x2C2F, 1, 48 },
    { 0x2C60, 0x2C60, 1, 1 }, { 0x2C62, 0x2C62, 1, -10743 }, { 0x2C63, 0x2C63, 1, -3814 },
    { 0x2C64, 0x2C64, 1, -10727 }, { 0x2C67, 0x2C6B, 2, 1 }, { 0x2C6D, 0x2C6D, 1, -10780 },
    { 0x2C6E, 0x2C6E, 1, -10749 }, { 0x2C6F, 0x2C6F, 1, -10783 }, { 0x2C70, 0x2C70, 1, -10782 },
    { 0x2C72, 0x2C72, 1, 1 }, { 0x2C75, 0x2C75, 1, 1 }, { 0x2C7E, 0x2C7F, 1, -10815 },
    { 0x2C80, 0x2CE2, 2, 1 }, { 0x2CEB, 0x2CED, 2, 1 }, { 0x2CF2, 0x2CF2, 1, 1 }, { 0xA640, 0xA66C, 2, 1 },
    { 0xA680, 0xA69A, 2, 1 }, { 0xA722, 0xA72E, 2, 1 }, { 0xA732, 0xA76E, 2, 1 }, { 0xA779, 0xA77B, 2, 1 },
    { 0xA77D, 0xA77D, 1, -35332 }, { 0xA77E, 0xA786, 2, 1 }, { 0xA78B, 0xA78B, 1, 1 },
    { 0xA78D, 0xA78D, 1, -42280 }, { 0xA790, 0xA792, 2, 1 }, { 0xA796, 0xA7A8, 2, 1 },
    { 0xA7AA, 0xA7AA, 1, -42308 }, { 0xA7AB, 0xA7AB, 1, -42319 }, { 0xA7AC, 0xA7AC, 1, -42315 },
    { 0xA7AD, 0xA7AD, 1, -42305 }, { 0xA7AE, 0xA7AE, 1, -42308 }, { 0xA7B0, 0xA7B0, 1, -42258 },
    { 0xA7B1, 0xA7B1, 1, -42282 }, { 0xA7B2, 0xA7B2, 1, -42261 }, { 0xA7B3, 0xA7B3, 1, 928 },
    { 0xA7B4, 0xA7C2, 2, 1 }, { 0xA7C4, 0xA7C4, 1, -48 }, { 0xA7C5, 0xA7C5, 1, -42307 },
    { 0xA7C6, 0xA7C6, 1, -35384 }, { 0xA7C7, 0xA7C9, 2, 1 }, { 0xA7D0, 0xA7D0, 1, 1 },
    { 0xA7D6, 0xA7D8, 2, 1 }, { 0xA7F5, 0xA7F5, 1, 1 }, { 0xFF21, 0xFF3A, 1, 32 } };

constexpr bool PageFolds(unsigned page)
{
    for (const TFoldRun& run : kFoldRuns) {
        if (run.First >> 8 <= page && run.Last >> 8 >= page)
            return true;
    }
    return false;
}

constexpr std::size_t FoldingPageCount()
{
    std::size_t count = 0;
    for (unsigned page = 0; page < 256; ++page)
        count += PageFolds(page) ? 1 : 0;
    return count;
}

// Two levels: the high byte of a unit picks a page of 256 lower cases, or none when no
// unit of that page changes.
struct TFoldTable {
    std::array<std::uint8_t, 256> PageOf {}; // 1 + the page's index, 0: no unit changes
    std::array<std::array<char16_t, 256>, FoldingPageCount()> Pages {};
};

constexpr TFoldTable BuildFoldTable()
{
    TFoldTable table;
    std::size_t next = 0;
    for (unsigned page = 0; page < 256; ++page) {
        if (!PageFolds(page))
            continue;
        table.PageOf[page] = static_cast<std::uint8_t>(next + 1);
        for (unsigned low = 0; low < 256; ++low)
            table.Pages[next][low] = static_cast<char16_t>(page << 8 | low);
        ++next;
    }
    for (const TFoldRun& run : kFoldRuns) {
        for (unsigned unit = run.First; unit <= run.Last; unit += run.Step)
            table.Pages[table.PageOf[unit >> 8] - 1u][unit & 0xFF]
                = static_cast<char16_t>(static_cast<std::int32_t>(unit) + run.Delta);
    }
    return table;
}

constexpr TFoldTable kFoldTable = BuildFoldTable();

char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= 'A' && unit <= 'Z') ? static_cast<char16_t>(unit + 32) : unit;
    const unsigned page = kFoldTable.PageOf[unit >> 8];
    return page == 0 ? unit : kFoldTable.Pages[page - 1][unit & 0xFF];
}

// A hash of the folded units, four to a multiplication: names equal ignoring case hash
// alike, and both the low bits (the slot) and the high ones (kept in the slot) depend on
// every unit. The seed is the table's: a hive cannot choose names that all fall into one
// run of slots, which would make reading a key quadratic in its values.
std::uint64_t FoldedHash(std::u16string_view name, std::uint64_t seed)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = ((name.size() + 1) ^ seed) * kMultiplier;
    std::size_t i = 0;
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    for (; i + 4 <= name.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, sizeof word);
        if ((word & (kLanes * 0xFF80u)) == 0 && std::endian::native == std::endian::little) {
            // Four ASCII units: 'A'..'Z' lowered together (bit 7 of a lane marks one).
            const std::uint64_t upper
                = (word + kLanes * (0x80u - 'A')) & ~(word + kLanes * (0x7Fu - 'Z')) & (kLanes * 0x80u);
            word |= upper >> 2;
        } else {
            word = std::uint64_t { FoldUnit(name[i]) } | std::uint64_t { FoldUnit(name[i + 1]) } << 16
                | std::uint64_t { FoldUnit(name[i + 2]) } << 32
                | std::uint64_t { FoldUnit(name[i + 3]) } << 48;
        }
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    std::uint64_t word = 0;
    for (unsigned shift = 0; i < name.size(); ++i, shift += 16)
        word |= std::uint64_t { FoldUnit(name[i]) } << shift;
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

// Decodes one character of a quoted run at text[p] (Wine's parse_strW, one step): puts
// 0 to 2 UTF-16 units into units and advances p. -1 for a '\' that ends the text.
int DecodeUnit(std::string_view text, std::size_t& p, char16_t units[2])
{
    static constexpr unsigned char kUtf8Length[64] = {
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        1, // C0..DF
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, // E0..EF
        3, 3, 3, 3, 3, 3, 3, 3, // F0..F7
        0, 0, 0, 0, 0, 0, 0, 0, // F8..FF: never valid
    };
    static constexpr unsigned char kUtf8Mask[4] = { 0x7F, 0x1F, 0x0F, 0x07 };
    static constexpr char32_t kUtf8MinValue[4] = { 0, 0x80, 0x800, 0x10000 };

    if (At(text, p) == '\\') {
        ++p;
        const unsigned char e = At(text, p);
        if (!e)
            return -1;
        char16_t control = 0;
        switch (e) {
        case 'a':
            control = u'\a';
            break;
        case 'b':
            control = u'\b';
            break;
        case 'e':
            control = 0x1B;
            break;
        case 'f':
            control = u'\f';
            break;
        case 'n':
            control = u'\n';
            break;
        case 'r':
            control = u'\r';
            break;
        case 't':
            control = u'\t';
            break;
        case 'v':
            control = u'\v';
            break;
        default:
            break;
        }
        if (control) {
            units[0] = control;
            ++p;
            return 1;
        }
        if (e == 'x') {
            ++p;
            if (!IsXDigit(At(text, p))) {
                units[0] = u'x';
                return 1;
            }
            unsigned unit = 0;
            for (int digits = 0; digits < 4 && IsXDigit(At(text, p)); ++digits, ++p)
                unit = unit * 16 + HexValue(At(text, p));
            units[0] = static_cast<char16_t>(unit);
            return 1;
        }
        if (e >= '0' && e <= '7') {
            unsigned unit = 0;
            for (int digits = 0; digits < 3 && At(text, p) >= '0' && At(text, p) <= '7'; ++digits, ++p)
                unit = unit * 8 + (At(text, p) - '0');
            units[0] = static_cast<char16_t>(unit);
            return 1;
        }
        // Any other escaped character stands for itself.
    }
    const unsigned char ch = At(text, p++);
    if (ch < 0x80) {
        units[0] = ch;
        return 1;
    }
    if (ch < 0xC0)
        return 0; // a stray continuation byte is dropped, as Wine does
    const unsigned length = kUtf8Length[ch - 0xC0];
    if (length == 0)
        return 0;
    char32_t cp = ch & kUtf8Mask[length];
    for (unsigned k = 0; k < length; ++k) {
        const unsigned char next = At(text, p) ^ 0x80;
        if (next >= 0x40)
            return 0;
        cp = (cp << 6) | next;
        ++p;
    }
    if (cp < kUtf8MinValue[length] || cp > 0x10FFFF)
        return 0;
    if (cp <= 0xFFFF) {
        units[0] = static_cast<char16_t>(cp);
        return 1;
    }
    cp -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 | (cp >> 10));
    units[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    return 2;
}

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

// The first ']', '\n' or NUL at or after p; npos when there is none. Sixteen bytes at a
// time: what it looks for is mostly a section line's end, a few dozen bytes on.
inline std::size_t FindBracketOrNewline(std::string_view s, std::size_t p)
{
#if defined(__x86_64__)
    const __m128i bracket = _mm_set1_epi8(']');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    for (; p + 16 <= s.size(); p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + p));
        const __m128i hit
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, bracket), _mm_cmpeq_epi8(bytes, newline)),
                _mm_cmpeq_epi8(bytes, zero));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (hits != 0)
            return p + static_cast<std::size_t>(__builtin_ctz(hits));
    }
#endif
    for (; p < s.size(); ++p) {
        if (s[p] == ']' || s[p] == '\n' || s[p] == '\0')
            return p;
    }
    return std::string_view::npos;
}

// The first ']' at or after p, on the line p is on, that no backslash escapes; npos when
// the line ends first (or a NUL, which ends it for wineserver). A run of backslashes before
// it escapes it when the run is odd.
inline std::size_t FindSectionEnd(std::string_view s, std::size_t p)
{
    const std::size_t from = p;
    for (;;) {
        p = FindBracketOrNewline(s, p);
        if (p == std::string_view::npos || s[p] != ']')
            return std::string_view::npos;
        std::size_t run = 0;
        while (p - run > from && s[p - run - 1] == '\\')
            ++run;
        if (run % 2 == 0)
            return p;
        ++p;
    }
}

// A key path in comparable form: case folded, runs of '\' as one, no trailing '\'.
// Wine refuses a path that starts with '\'.
bool CanonicalPath(std::u16string_view path, std::u16string& out)
{
    out.clear();
    if (!path.empty() && path.front() == u'\\')
        return false;
    for (const char16_t unit : path) {
        if (unit == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out += FoldUnit(unit);
    }
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return true;
}

enum class TPathMatch { None, Exact, Parent };

struct THeader {
    bool Valid = false; // a section Wine makes a key of
    TPathMatch Match = TPathMatch::None;
};

// Reads a section line's path (from s[p], after the '[') against the canonical target,
// decoding only as far as it still matches: most sections differ from the target early.
THeader ReadHeader(std::string_view s, std::size_t p, const std::u16string& target)
{
    THeader header;
    std::size_t matched = 0;
    bool separator = false;
    bool empty = true;
    bool decided = false;
    char16_t units[2];
    while (!decided && At(s, p) && At(s, p) != ']') {
        const int n = DecodeUnitQuick(s, p, units);
        if (n < 0)
            return header;
        for (int k = 0; k < n && !decided; ++k) {
            const char16_t unit = units[k];
            if (unit == u'\\') {
                if (empty)
                    return header; // Wine refuses a path that starts with '\'
                separator = true;
                continue;
            }
            empty = false;
            if (separator) {
                separator = false;
                if (matched == target.size()) {
                    header.Match = TPathMatch::Parent;
                    decided = true;
                    break;
                }
                if (target[matched] != u'\\') {
                    decided = true;
                    break;
                }
                ++matched;
            }
            if (matched < target.size() && FoldUnit(unit) == target[matched]) {
                ++matched;
            } else if (target.empty()) {
                header.Match = TPathMatch::Parent;
                decided = true;
            } else {
                decided = true;
            }
        }
    }
    if (decided) {
        if (FindSectionEnd(s, p) == std::string_view::npos)
            return {};
    } else {
        if (!At(s, p))
            return header;
        if (matched == target.size())
            header.Match = TPathMatch::Exact;
    }
    header.Valid = true;
    return header;
}

#if defined(__x86_64__)
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

bool IsBlank(unsigned char c)
{
    return c != '\n' && IsSpace(c);
}

// Whether s[q] stands at a line's beginning after blanks only, looking no further back
// than from: at from itself, it does when a '\n' (or nothing) lies before it.
bool AtLineStart(std::string_view s, std::size_t from, std::size_t q)
{
    while (q > from && IsBlank(static_cast<unsigned char>(s[q - 1])))
        --q;
    return q == 0 || s[q - 1] == '\n';
}

// Of a block of up to 64 bytes at s[q] with '[' bytes open and NUL bytes nul (bit i for
// s[q + i]): the first '[' that begins a line after blanks only, or the first NUL,
// whichever comes first; npos when there is neither.
[[gnu::always_inline]] inline std::size_t SectionStartOrNulIn(
    std::string_view s, std::size_t from, std::size_t q, std::uint64_t open, std::uint64_t nul)
{
    const std::uint64_t beforeNul = nul != 0 ? (nul & (~nul + 1)) - 1 : ~std::uint64_t { 0 };
    for (std::uint64_t bits = open & beforeNul; bits != 0; bits &= bits - 1) {
        const std::size_t at = q + static_cast<std::size_t>(std::countr_zero(bits));
        if (AtLineStart(s, from, at))
            return at;
    }
    return nul != 0 ? q + static_cast<std::size_t>(std::countr_zero(nul)) : std::string_view::npos;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::uint64_t Bits64(__m256i low, __m256i high)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low)))
        | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

#endif

// From q on (q at or after p), 16 bytes at a time: the first '[' that begins a line after
// blanks only (a section line's), or the first NUL, whichever comes first; npos when there
// is neither. Blanks before p count only when a '\n' lies before p: p is a line's
// beginning or a byte no blank is.
std::size_t FindSectionStartOrNul(std::string_view s, std::size_t p, std::size_t q)
{
#if defined(__x86_64__)
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i zero = _mm_setzero_si128();
    for (; q + 16 <= s.size(); q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + q));
        const auto open = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bracket)));
        const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        if ((open | nul) == 0)
            continue;
        if (const std::size_t found = SectionStartOrNulIn(s, p, q, open, nul);
            found != std::string_view::npos)
            return found;
    }
#endif
    for (; q < s.size(); ++q) {
        if (s[q] == '\0' || (s[q] == '[' && AtLineStart(s, p, q)))
            return q;
    }
    return std::string_view::npos;
}

// The target as a section line writes it plainly: its units as ASCII bytes, each separator
// as the two bytes "\\", up to its first unit that plain text cannot stand for (one that
// is no printable ASCII). A section line whose path bytes leave this form at a plain
// character names another key, which a byte comparison tells without decoding the path.
class TPlainTarget final {
public:
    // Usable only for a valid, non-empty target (an empty one is the parent of every key).
    TPlainTarget(const std::u16string& target, bool valid)
    {
        if (!valid || target.empty())
            return;
        usable_ = true;
        for (const char16_t unit : target) {
            if (unit == u'\\') {
                bytes_ += "\\\\";
                continue;
            }
            if (unit < 0x20 || unit >= 0x7F || unit == u']')
                break;
            bytes_ += static_cast<char>(unit);
        }
        size_ = bytes_.size();
        bytes_.append(kRoom, '\0');
    }

    // What JudgeWide makes of a section line's path.
    enum class TVerdict {
        Other, // it leaves the form at a plain character: another key, if a key at all
        May, // it may name the target
        Unsure, // it follows the form for 32 bytes: only SkipOtherKey tells
    };

#if defined(__x86_64__)
    // SkipOtherKey's first judgement, from the path's first 32 bytes (path[0..32) must be
    // readable), without looking for the line's end.
    __attribute__((target("avx2"))) TVerdict JudgeWide(const char* path) const
    {
        if (!usable_)
            return TVerdict::May;
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(path));
        const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + 26)),
            _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - 'A'))));
        const __m256i lowered = _mm256_or_si256(bytes, _mm256_and_si256(upper, _mm256_set1_epi8(0x20)));
        const __m256i form = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes_.data()));
        const auto differ
            = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lowered, form)));
        if (differ == 0)
            return TVerdict::Unsure;
        const auto k = static_cast<std::size_t>(std::countr_zero(differ));
        if (k >= size_ || PairEnd(k) || kUndecided[static_cast<unsigned char>(path[k])])
            return TVerdict::May;
        return TVerdict::Other;
    }
#endif

    // For the '[' at file[at]: the offset just past the ']' that ends its line's path
    // when the path surely names another key than the target and Wine takes it as a key
    // (the bytes up to there hold no NUL); npos when only decoding the path can tell (a
    // match, an escape where the form goes on, no ']' on the line, a NUL).
    std::size_t SkipOtherKey(std::string_view file, std::size_t at) const
    {
        if (!usable_)
            return std::string_view::npos;
        const std::size_t begin = at + 1;
        std::size_t k = 0;
#if defined(__x86_64__)
        // Sixteen bytes at a time: 'A'..'Z' lowered, compared with the form (kept with
        // room past its end, which only the count below looks at).
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
        const __m128i upperLimit = _mm_set1_epi8(static_cast<char>(0x80 + 26));
        const __m128i caseBit = _mm_set1_epi8(0x20);
        while (k < size_ && begin + k + 16 <= file.size()) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(file.data() + begin + k));
            const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), upperLimit);
            const __m128i lowered = _mm_or_si128(bytes, _mm_and_si128(upper, caseBit));
            const __m128i form = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_.data() + k));
            const auto differ
                = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(lowered, form)) & 0xFFFF);
            if (differ != 0) {
                k += static_cast<std::size_t>(__builtin_ctz(differ));
                break;
            }
            k += 16;
        }
        k = std::min(k, size_);
        const bool compared = k < size_ && begin + k + 16 <= file.size();
#else
        const bool compared = false;
#endif
        while (!compared && k < size_ && begin + k < file.size()) {
            auto c = static_cast<unsigned char>(file[begin + k]);
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            if (c != static_cast<unsigned char>(bytes_[k]))
                break;
            ++k;
        }
        if (k == size_ || begin + k >= file.size())
            return std::string_view::npos;
        const auto c = static_cast<unsigned char>(file[begin + k]);
        // Past a separator's first byte, the bytes are an escape; a '\\', a non-ASCII byte
        // (it may decode to a unit that folds to the form's) or the path's end may still
        // name the target.
        if (PairEnd(k) || kUndecided[c])
            return std::string_view::npos;
        // The plain character c differs from the target's unit: decoded, the path goes
        // another way from here. It is a key when a ']' ends it on this line.
        const std::size_t end = FindSectionEnd(file, begin + k + 1);
        return end == std::string_view::npos ? end : end + 1;
    }

private:
    // Zero bytes kept past the form, for comparisons that load more than is left of it.
    static constexpr std::size_t kRoom = 32;

    // Whether form byte k is a separator's second byte. Separators are single (the target
    // has no runs of them), so that is a '\\' after a '\\'.
    bool PairEnd(std::size_t k) const
    {
        return k > 0 && bytes_[k] == '\\' && bytes_[k - 1] == '\\';
    }

    // The bytes after which only decoding tells: an escape, a non-ASCII byte, the path's
    // or the line's end, a NUL.
    static constexpr std::array<bool, 256> kUndecided = [] {
        std::array<bool, 256> undecided {};
        for (unsigned c = 0x80; c < 256; ++c)
            undecided[c] = true;
        for (const unsigned char c : { '\\', ']', '\n', '\0' })
            undecided[c] = true;
        return undecided;
    }();

    bool usable_ = false;
    std::string bytes_;
    std::size_t size_ = 0; // of the form, without the room past it
};

// A value line's parts as parsed, in room reused from value to value.
struct TParsedValue {
    bool Valid = false; // false when Wine rejects the value's name
    std::size_t End = 0; // past the last line the value took
    std::u16string Name;
    std::uint32_t Type = kRegNone;
    std::string Data;
    std::u16string Text; // a text's units, its terminating NUL included
    // The data's bytes: Data's, or where the machine is little-endian a text's units as
    // they stand (UTF-16LE already).
    std::string_view Bytes;
    TByteRange Lines;

    TValue View() const { return { Name, Type, Bytes, std::span<const TByteRange>(&Lines, 1) }; }
};

struct TDataType {
    std::uint32_t Type = kRegNone;
    std::uint32_t ParseAs = kRegNone;
    std::size_t Length = 0; // 0: no known type
};

TDataType DataTypeAt(std::string_view s, std::size_t i)
{
    struct TTag {
        std::string_view Text;
        std::uint32_t Type;
        std::uint32_t ParseAs;
    };
    static constexpr TTag kTags[] = {
        { "\"", kRegSz, kRegSz },
        { "str:\"", kRegSz, kRegSz },
        { "str(2):\"", kRegExpandSz, kRegSz },
        { "str(7):\"", kRegMultiSz, kRegSz },
        { "hex:", kRegBinary, kRegBinary },
        { "dword:", kRegDword, kRegDword },
    };
    const std::string_view rest = s.substr(std::min(i, s.size()));
    for (const auto& tag : kTags) {
        if (rest.starts_with(tag.Text))
            return { tag.Type, tag.ParseAs, tag.Text.size() };
    }
    if (rest.starts_with("hex(")) {
        std::size_t end = 0;
        const unsigned long type = StrToUlHex(rest, 4, end);
        if (rest.substr(end).starts_with("):"))
            return { static_cast<std::uint32_t>(type), kRegBinary, end + 2 };
    }
    return {};
}

// DecodeString with npos for a missing end (an optional returned in registers is written to
// the stack a byte at a time and read back whole, a stall per name or text).
std::size_t DecodeRun(std::string_view text, std::size_t pos, char endChar, std::u16string& out);

// Parses the value whose line is `line`, its name starting at file[nameAt] ('"' or '@'),
// consuming the continuation lines of a hex list as Wine does, malformed ones included.
// The parts go into out, whose room is reused from value to value.
void ParseValueAt(std::string_view file, const TLine& line, std::size_t nameAt, TParsedValue& out)
{
    const std::string_view s = Content(file, line);
    std::size_t p = nameAt - line.Begin;
    out.Valid = false;
    out.End = line.End;
    out.Name.clear();
    out.Type = kRegNone;
    out.Data.clear();
    out.Bytes = {};
    if (At(s, p) == '@') {
        ++p;
    } else {
        p = DecodeRun(s, p + 1, '"', out.Name);
        if (p == std::string_view::npos)
            return;
    }
    p = SkipSpaces(s, p);
    if (At(s, p) != '=')
        return;
    p = SkipSpaces(s, p + 1);

    out.Valid = true;
    TLine last = line;
    const auto finish = [&] {
        out.End = last.End;
        out.Lines = { line.Begin, last.End };
        out.Bytes = out.Data;
    };
    const auto fail = [&] {
        out.Type = kRegNone;
        out.Data.clear();
        finish();
    };

    const TDataType type = DataTypeAt(s, p);
    if (type.Length == 0)
        return fail();
    p += type.Length;
    out.Type = type.Type;

    if (type.ParseAs == kRegSz) {
        if (DecodeRun(s, p, '"', out.Text) == std::string_view::npos)
            return fail();
        out.Text.push_back(u'\0');
        if constexpr (std::endian::native == std::endian::little) {
            finish();
            out.Bytes = std::string_view(
                reinterpret_cast<const char*>(out.Text.data()), out.Text.size() * sizeof(char16_t));
            return;
        }
        AppendUtf16Le(out.Data, out.Text);
    } else if (type.ParseAs == kRegDword) {
        std::size_t end = 0;
        const auto dword = static_cast<std::uint32_t>(StrToUlHex(s, p, end));
        for (int shift = 0; shift < 32; shift += 8)
            out.Data += static_cast<char>((dword >> shift) & 0xFF);
    } else {
        std::string_view buf = s;
        for (;;) {
            while (IsXDigit(At(buf, p))) {
                std::size_t end = 0;
                const unsigned long byte = StrToUlHex(buf, p, end);
                if (end == p || byte > 0xFF)
                    return fail();
                out.Data += static_cast<char>(byte);
                p = SkipSpaces(buf, end);
                if (At(buf, p) == ',')
                    ++p;
                p = SkipSpaces(buf, p);
            }
            p = SkipSpaces(buf, p);
            if (!At(buf, p))
                break;
            if (At(buf, p) != '\\')
                return fail();
            // Whatever follows the backslash, the next line is taken as the list's
            // continuation, even when it looks like a value or a section.
            if (last.End >= file.size())
                return fail();
            last = LineAt(file, last.End);
            buf = Content(file, last);
            p = SkipSpaces(buf, 0);
        }
    }
    finish();
}

struct TSectionEnd {
    std::size_t End = 0; // begin of the next section line, the file's end, or where to go on
    bool Complete = true; // false: stopped at the end of what shows, with more to come
};

// Decodes one section's values from pos (the line after its header, or where an earlier
// call stopped) to the next '[' line; base is added to the values' line ranges (the
// file's offset of file[0]). With more of the file to come, it stops before a value that
// reaches the end of what shows, since that one may go on past it.
TSectionEnd ParseSection(std::string_view file, std::size_t pos, TKeyValues& values, std::size_t base,
    bool more, TParsedValue& scratch)
{
    TParsedValue& parsed = scratch;
    while (pos < file.size()) {
        const TLine line = LineAt(file, pos);
        const std::size_t i = line.Begin + SkipSpaces(Content(file, line), 0);
        const unsigned char c = i < line.ContentEnd ? static_cast<unsigned char>(file[i]) : 0;
        if (c == '[')
            return { pos, true };
        if (c == '"' || c == '@') {
            ParseValueAt(file, line, i, parsed);
            if (more && parsed.End >= file.size())
                return { line.Begin, false };
            if (parsed.Valid) {
                parsed.Lines.Begin += base;
                parsed.Lines.End += base;
                values.Merge(parsed.View());
            }
            pos = parsed.End;
        } else {
            pos = line.End;
        }
    }
    return { pos, !more };
}

// Whether the line after this one could be the continuation of a hex list: only a hex
// list's value line (its type reads "hex") or a continuation line (hex digits or the
// backslash first) can go on, and only through a backslash.
bool MayContinueNext(std::string_view file, const TLine& line)
{
    const std::string_view s = Content(file, line);
    if (s.find('\\') == std::string_view::npos)
        return false;
    const unsigned char c = At(s, SkipSpaces(s, 0));
    if (c == '"' || c == '@')
        return s.find("hex") != std::string_view::npos;
    return c == '\\' || IsXDigit(c);
}

// Whether the '[' line at lineBegin opens a section, or is swallowed by a hex list
// before it. Walks back to a line that surely ends any list, then reads forward exactly.
// The first of the lines before lineBegin (a line's begin) that a hex list might run through
// into it: back over every line that may continue into the next, not before dataBegin.
std::size_t ContinuedRunStart(std::string_view file, std::size_t lineBegin, std::size_t dataBegin)
{
    std::size_t start = lineBegin;
    while (start > dataBegin) {
        const std::size_t prevBegin = LineStartBefore(file, start);
        if (!MayContinueNext(file, LineAt(file, prevBegin)))
            break;
        start = prevBegin;
    }
    return start;
}

bool IsRealSectionLine(std::string_view file, std::size_t lineBegin, std::size_t dataBegin, bool inKey)
{
    const std::size_t start = ContinuedRunStart(file, lineBegin, dataBegin);
    std::u16string path;
    std::u16string canonical;
    TParsedValue scratch;
    std::size_t pos = start;
    while (pos < lineBegin) {
        const TLine line = LineAt(file, pos);
        const std::string_view s = Content(file, line);
        const std::size_t off = SkipSpaces(s, 0);
        const unsigned char c = At(s, off);
        if ((c == '"' || c == '@') && inKey) {
            ParseValueAt(file, line, line.Begin + off, scratch);
            pos = scratch.End;
            continue;
        }
        if (c == '[')
            inKey = DecodeString(s, off + 1, ']', path) && CanonicalPath(path, canonical);
        pos = line.End;
    }
    return pos == lineBegin;
}

} // namespace

std::uint64_t TKeyValues::ProcessSeed()
{
    static const std::uint64_t seed = [] {
        std::uint64_t value = 0;
        try {
            std::random_device device;
            value = (std::uint64_t { device() } << 32) ^ device();
        } catch (const std::exception&) {
            // No source of entropy: the clock and where the process's data lies.
            value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
                ^ reinterpret_cast<std::uintptr_t>(&value);
        }
        return value;
    }();
    return seed;
}

int TKeyValues::Find(std::u16string_view name) const
{
    if (slots_.empty())
        return -1;
    const std::uint64_t entry = slots_[SlotFor(name, FoldedHash(name, seed_))];
    return entry == 0 ? -1 : static_cast<int>(SlotIndex(entry));
}

void* TKeyValues::Allocate(std::size_t bytes)
{
    constexpr std::size_t kAlign = alignof(TByteRange);
    constexpr std::size_t kBlockBytes = std::size_t { 64 } << 10;
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (blocks_.empty() || blockSize_ - blockUsed_ < bytes) {
        // A part larger than a block gets one of its own; the current block stays in use.
        if (bytes > kBlockBytes / 4 && !blocks_.empty()) {
            blocks_.insert(blocks_.end() - 1, std::make_unique_for_overwrite<std::byte[]>(bytes));
            return blocks_[blocks_.size() - 2].get();
        }
        blockSize_ = std::max(kBlockBytes, bytes);
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize_));
        blockUsed_ = 0;
    }
    void* at = blocks_.back().get() + blockUsed_;
    blockUsed_ += bytes;
    return at;
}

void TKeyValues::Merge(const TValue& value)
{
    // At most three slots in four in use: probe runs stay short (each slot keeps part of
    // its name's hash, so a probe past another name rarely looks at the name).
    if ((values_.Size() + 1) * 4 > slots_.size() * 3)
        Rehash(std::max<std::size_t>(16, slots_.size() * 2));
    const std::uint64_t hash = FoldedHash(value.Name, seed_);
    const std::size_t slot = SlotFor(value.Name, hash);
    const auto copy = [this](const auto* data, std::size_t count, std::size_t room) {
        using TUnit = std::remove_cv_t<std::remove_pointer_t<decltype(data)>>;
        auto* to = static_cast<TUnit*>(Allocate(room * sizeof(TUnit)));
        if (count > 0)
            std::memcpy(to, data, count * sizeof(TUnit));
        return to;
    };
    const auto data = [&] {
        return std::string_view(
            copy(value.Data.data(), value.Data.size(), value.Data.size()), value.Data.size());
    };
    if (slots_[slot] == 0) {
        // A new value's lines, name and data take one part of a block, the lines first:
        // they need the strictest alignment.
        const std::size_t lineBytes = std::bit_ceil(value.Lines.size()) * sizeof(TByteRange);
        const std::size_t nameBytes = value.Name.size() * sizeof(char16_t);
        auto* part = static_cast<std::byte*>(Allocate(lineBytes + nameBytes + value.Data.size()));
        auto* lines = reinterpret_cast<TByteRange*>(part);
        auto* name = reinterpret_cast<char16_t*>(part + lineBytes);
        auto* bytes = reinterpret_cast<char*>(part + lineBytes + nameBytes);
        if (!value.Lines.empty())
            std::memcpy(lines, value.Lines.data(), value.Lines.size() * sizeof(TByteRange));
        if (nameBytes > 0)
            std::memcpy(name, value.Name.data(), nameBytes);
        if (!value.Data.empty())
            std::memcpy(bytes, value.Data.data(), value.Data.size());
        slots_[slot] = SlotEntry(values_.Size(), hash);
        TValue& added = values_.Append();
        added.Name = std::u16string_view(name, value.Name.size());
        added.Type = value.Type;
        added.Data = std::string_view(bytes, value.Data.size());
        added.Lines = { lines, value.Lines.size() };
        return;
    }
    TValue& existing = values_[SlotIndex(slots_[slot])];
    existing.Type = value.Type;
    // The new data goes where the old was when it fits, so a name given again and again
    // takes no more room than its longest data.
    if (value.Data.size() <= existing.Data.size()) {
        auto* to = const_cast<char*>(existing.Data.data());
        if (!value.Data.empty())
            std::memmove(to, value.Data.data(), value.Data.size());
        existing.Data = std::string_view(to, value.Data.size());
    } else {
        existing.Data = data();
    }
    const std::size_t had = existing.Lines.size();
    const std::size_t count = had + value.Lines.size();
    // The lines have room for bit_ceil(had) (see Allocate's callers): in place while that
    // holds them, else moved to twice the room.
    auto* lines = const_cast<TByteRange*>(existing.Lines.data());
    if (count > std::bit_ceil(had))
        lines = copy(existing.Lines.data(), had, std::bit_ceil(count));
    if (!value.Lines.empty())
        std::memcpy(lines + had, value.Lines.data(), value.Lines.size() * sizeof(TByteRange));
    existing.Lines = { lines, count };
}

void TKeyValues::Erase(std::size_t index)
{
    values_.Erase(index);
    Rehash(slots_.size(), index);
}

void TKeyValues::Clear()
{
    values_.Clear();
    slots_.clear();
    slotShift_ = 64;
    blocks_.clear();
    blockUsed_ = 0;
    blockSize_ = 0;
}

std::size_t TKeyValues::SlotFor(std::u16string_view name, std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = FirstSlot(hash);; slot = (slot + 1) & mask) {
        const std::uint64_t entry = slots_[slot];
        if (entry == 0)
            return slot;
        // The hash's high half sits in the slot: only a likely match looks at the value.
        if ((entry >> 32) == (hash >> 32) && NamesEqual(values_[SlotIndex(entry)].Name, name))
            return slot;
    }
}

void TKeyValues::Rehash(std::size_t slotCount, std::size_t erased)
{
    // An entry keeps the top 32 bits of its name's hash, which tell its place in a table
    // of up to 2^32 slots.
    if (slotCount > std::size_t { 1 } << 32)
        throw std::length_error("too many values in one registry key");
    std::vector<std::uint64_t> old(slotCount, 0);
    old.swap(slots_);
    slotShift_ = 64 - static_cast<unsigned>(std::countr_zero(slotCount));
    const std::size_t mask = slotCount - 1;
    for (const std::uint64_t entry : old) {
        if (entry == 0 || SlotIndex(entry) == erased)
            continue;
        std::size_t index = SlotIndex(entry);
        if (erased != std::string_view::npos && index > erased)
            --index;
        std::size_t slot = FirstSlot(entry);
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = SlotEntry(index, entry);
    }
}

namespace {

// The part of a hive the lookup can see: complete lines [0, View().size()) that stand at
// the file's offset Base(). Either the whole file at once, or a reader's bytes a window at
// a time, the window moving on as the lookup has done with what lies behind it.
class TWindow final {
public:
    explicit TWindow(std::string_view file)
        : view_(file)
        , filled_(file.size())
        , total_(file.size())
        , end_(true)
    {
    }

    TWindow(THiveReader& reader, std::size_t pieceSize)
        : reader_(&reader)
        , pieceSize_(std::max<std::size_t>(pieceSize, 1))
    {
        // What the window holds while lines and sections stay short: a piece and the
        // part of the one before that it keeps.
        buffer_.reserve(2 * pieceSize_);
    }

    std::string_view View() const { return view_; }
    std::size_t Base() const { return base_; }
    // Nothing of the file lies beyond View().
    bool AtEnd() const { return end_ && view_.size() == filled_; }
    // Whether the bytes looked at for a NUL so far hold one. More() looks at every byte
    // shown before it shows more or tells the end, so once it returned false this is
    // about the whole file.
    bool SawNul() const { return sawNul_; }
    std::size_t Total() const { return total_; }
    // The bytes of View() before Checked() have been looked at for a NUL.
    std::size_t Checked() const { return checked_; }
    void CheckTo(std::size_t end)
    {
        if (end > checked_ && std::memchr(view_.data() + checked_, '\0', end - checked_))
            sawNul_ = true;
        checked_ = std::max(checked_, end);
    }
    // The bytes before end hold no NUL: the caller looked at those from Checked() on.
    void NoNulBefore(std::size_t end) { checked_ = std::max(checked_, end); }

    // Shows more of the file: may drop the bytes before keep (an offset into View()) and
    // reads on until at least one more complete line shows. False when the file has
    // nothing more.
    bool More(std::size_t keep)
    {
        CheckTo(view_.size());
        if (!reader_ || end_)
            return false;
        // Bytes go only when at least half the window goes, and a window kept (nearly)
        // whole doubles: moving and reading again what stays costs no more than reading
        // the file, however long its lines or sections run.
        const bool drop = keep > 0 && keep * 2 >= filled_;
        if (drop) {
            std::memmove(buffer_.data(), buffer_.data() + keep, filled_ - keep);
            filled_ -= keep;
            base_ += keep;
            checked_ -= keep;
        }
        const std::size_t shown = view_.size() - (drop ? keep : 0);
        const std::size_t want = drop ? pieceSize_ : std::max(pieceSize_, filled_);
        std::size_t usable = shown;
        while (usable == shown && !end_) {
            if (buffer_.size() - filled_ < want)
                buffer_.resize(filled_ + want);
            const std::size_t got = reader_->Read(buffer_.data() + filled_, want);
            if (got == 0) {
                end_ = true;
                usable = filled_;
                break;
            }
            const char* fresh = buffer_.data() + filled_;
            filled_ += got;
            total_ += got;
            if (const void* nl = ::memrchr(fresh, '\n', got))
                usable = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.data()) + 1;
        }
        view_ = std::string_view(buffer_.data(), usable);
        return usable > shown;
    }

private:
    THiveReader* reader_ = nullptr;
    std::size_t pieceSize_ = 0;
    std::string buffer_;
    std::string_view view_;
    bool sawNul_ = false;
    std::size_t filled_ = 0; // bytes read into the window, a partial last line included
    std::size_t total_ = 0; // bytes read from the file
    bool end_ = false; // the reader has nothing more
    std::size_t base_ = 0;
    std::size_t checked_ = 0;
};

// One key a lookup looks for, and what it found of it.
struct TTarget {
    TTarget(std::u16string_view keyPath, TKeyValues& values, bool compareBytes)
        : Valid(CanonicalPath(keyPath, Path))
        , Plain(Path, Valid && compareBytes)
        , Values(&values)
    {
    }

    std::u16string Path; // canonical
    bool Valid; // a path a key can have: only such a path matches a section
    TPlainTarget Plain;
    TKeyValues* Values;
    bool Found = false;
    // An earlier target that names the same key: this one takes a copy of what it found.
    std::size_t SameAs = std::string_view::npos;

    // Whether section lines are held to this target's path: one a key can have, and not
    // an earlier target's.
    bool Compared() const { return Valid && SameAs == std::string_view::npos; }
};

// For the section line whose '[' is file[at]: where the walk goes on past it when it
// surely names none of the targets (and Wine takes it as a key); npos when it may name one.
std::size_t PastOtherKey(std::span<const TTarget> targets, std::string_view file, std::size_t at)
{
    std::size_t next = 0;
    for (const TTarget& target : targets) {
        if (!target.Compared())
            continue;
        const std::size_t past = target.Plain.SkipOtherKey(file, at);
        if (past == std::string_view::npos)
            return past;
        next = std::max(next, past);
    }
    return next == 0 ? std::string_view::npos : next;
}

#if defined(__x86_64__)
// The bytes that are ']', '\n' or NUL.
__attribute__((target("avx2"))) __m256i PathEnds(__m256i bytes)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(']')),
                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))),
        _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
}

// The bytes up to ' ' (blanks, '\n' and other control characters).
__attribute__((target("avx2"))) __m256i UpToSpace(__m256i bytes)
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(' ')), bytes);
}

// PastOtherKey for the section line whose '[' is s[at], with 33 bytes readable from there:
// told from the path's first 32 bytes and the line's first ']' when those suffice (every
// target's form is left within them and no '\' stands before the ']'), else by
// PastOtherKey itself.
__attribute__((target("avx2"))) std::size_t PastOtherKeyWide(
    std::span<const TTarget> targets, std::string_view s, std::size_t at)
{
    const std::size_t begin = at + 1;
    bool judged = false;
    for (const TTarget& target : targets) {
        if (!target.Compared())
            continue;
        switch (target.Plain.JudgeWide(s.data() + begin)) {
        case TPlainTarget::TVerdict::Other:
            judged = true;
            break;
        case TPlainTarget::TVerdict::May:
            return std::string_view::npos;
        case TPlainTarget::TVerdict::Unsure:
            return PastOtherKey(targets, s, at);
        }
    }
    if (!judged)
        return std::string_view::npos;
    // No form holds a ']', '\n' or NUL, nor does the byte where the path leaves it: the
    // first of them in the path is where SkipOtherKey's search ends for every target.
    for (std::size_t p = begin; p + 32 <= s.size(); p += 32) {
        const auto ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            PathEnds(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + p)))));
        if (ends == 0)
            continue;
        const std::size_t end = p + static_cast<std::size_t>(std::countr_zero(ends));
        if (s[end] != ']')
            return std::string_view::npos;
        if (s[end - 1] == '\\')
            return PastOtherKey(targets, s, at);
        return end + 1;
    }
    return PastOtherKey(targets, s, at);
}

// PassOtherKeys' walk where the processor has AVX2, 64 bytes at a time while they last: a
// block without a '[' or NUL costs a test, a '[' within a line a few bit operations. npos
// with from and q left where the walk stands (the line-start bound, the first byte not
// looked at).
__attribute__((target("avx2"))) std::size_t PassOtherKeysWide(
    std::span<const TTarget> targets, std::string_view s, std::size_t& from, std::size_t& q)
{
    const __m256i bracket = _mm256_set1_epi8('[');
    const __m256i zero = _mm256_setzero_si256();
    const __m256i newline = _mm256_set1_epi8('\n');
    std::size_t bound = from;
    std::size_t at = q;
    while (at + 64 <= s.size()) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + at + 32));
        const __m256i openA = _mm256_cmpeq_epi8(a, bracket);
        const __m256i openB = _mm256_cmpeq_epi8(b, bracket);
        const __m256i nulA = _mm256_cmpeq_epi8(a, zero);
        const __m256i nulB = _mm256_cmpeq_epi8(b, zero);
        const __m256i hits = _mm256_or_si256(_mm256_or_si256(openA, openB), _mm256_or_si256(nulA, nulB));
        if (_mm256_testz_si256(hits, hits)) {
            at += 64;
            continue;
        }
        // A '[' right after a '\n' (or at the view's start) begins a line; one after another
        // byte up to ' ' may, after blanks (AtLineStart tells); one after any other byte
        // does not.
        const std::uint64_t nul = Bits64(nulA, nulB);
        const auto before = static_cast<unsigned char>(at == 0 ? '\n' : s[at - 1]);
        const std::uint64_t afterNewline
            = Bits64(_mm256_cmpeq_epi8(a, newline), _mm256_cmpeq_epi8(b, newline)) << 1
            | std::uint64_t { before == '\n' };
        const std::uint64_t afterLow
            = Bits64(UpToSpace(a), UpToSpace(b)) << 1 | std::uint64_t { before <= ' ' };
        const std::uint64_t beforeNul = nul != 0 ? (nul & (~nul + 1)) - 1 : ~std::uint64_t { 0 };
        std::size_t found = std::string_view::npos;
        for (std::uint64_t bits = Bits64(openA, openB) & afterLow & beforeNul; bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            const std::size_t open = at + static_cast<std::size_t>(bit);
            if ((afterNewline >> bit & 1) != 0 || AtLineStart(s, bound, open)) {
                found = open;
                break;
            }
        }
        if (found == std::string_view::npos) {
            if (nul != 0)
                return at + static_cast<std::size_t>(std::countr_zero(nul));
            at += 64;
            continue;
        }
        const std::size_t next
            = found + 33 <= s.size() ? PastOtherKeyWide(targets, s, found) : PastOtherKey(targets, s, found);
        if (next == std::string_view::npos)
            return found;
        bound = at = next;
    }
    from = bound;
    q = at;
    return std::string_view::npos;
}
#endif

// From pos on, past every section line that surely names none of the targets: the offset
// of the first section line's '[' that may name one of them, or of the first NUL; npos
// when the view ends first. The bytes passed over hold no NUL.
std::size_t PassOtherKeys(std::span<const TTarget> targets, std::string_view file, std::size_t pos)
{
    std::size_t from = pos;
    std::size_t q = pos;
#if defined(__x86_64__)
    if (HasAvx2()) {
        if (const std::size_t found = PassOtherKeysWide(targets, file, from, q);
            found != std::string_view::npos)
            return found;
    }
#endif
    for (;;) {
        const std::size_t at = FindSectionStartOrNul(file, from, q);
        if (at == std::string_view::npos || file[at] == '\0')
            return at;
        const std::size_t next = PastOtherKey(targets, file, at);
        if (next == std::string_view::npos)
            return at;
        from = q = next;
    }
}

// A refused file gives no values for any key, wherever in it the fault lies (read piece
// by piece, a key's values may have been taken before the fault shows).
void Refuse(std::span<TTarget> targets, std::span<TKeyLookup> results)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        targets[i].Values->Clear();
        results[i] = TKeyLookup::Unparseable;
    }
}

// Looks every target up in one pass over the window.
void FindKeysIn(TWindow& window, std::span<TTarget> targets, std::span<TKeyLookup> results)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        targets[i].Values->Clear();
        for (std::size_t k = 0; k < i && targets[i].SameAs == std::string_view::npos; ++k) {
            if (targets[k].Valid == targets[i].Valid && targets[k].Path == targets[i].Path)
                targets[i].SameAs = k;
        }
    }
    // What each target's path makes of the section line at hand.
    std::vector<TPathMatch> matches(targets.size(), TPathMatch::None);
    // The header line, whole.
    while (window.View().empty() && window.More(0)) { }
    // wineserver reads lines as C strings: a NUL byte would make it see other lines than
    // we do, and a file we might misread must never be rewritten.
    if (window.Total() == 0 || window.SawNul())
        return Refuse(targets, results);
    const TLine first = LineAt(window.View(), 0);
    if (Content(window.View(), first) != kHeaderLine)
        return Refuse(targets, results);
    TParsedValue parsed;

    bool inKey = false;
    std::string arch;
    std::size_t pos = first.End;
    for (;;) {
        std::string_view file = window.View();
        // Where the lines before a section line begin (only on the window's first line
        // are they cut off).
        const std::size_t dataBegin = window.Base() == 0 ? first.End : 0;
        if (pos >= file.size()) {
            // Keep the lines a hex list might run through into the next line: the next
            // section line may need them.
            const std::size_t keep = ContinuedRunStart(file, pos, dataBegin);
            const std::size_t base = window.Base();
            if (!window.More(keep))
                break;
            if (window.SawNul())
                return Refuse(targets, results);
            pos -= window.Base() - base;
            continue;
        }
        TLine line;
        if (inKey) {
            // Inside a key only the next section line matters: jump from '[' to '['
            // instead of from line to line.
            // The search looks at the bytes it passes for a NUL too.
            if (pos > window.Checked())
                window.CheckTo(pos);
            // Another key's section line leaves the lookup where it was: in a key.
            const std::size_t at = PassOtherKeys(targets, file, pos);
            if (at == std::string_view::npos) {
                window.NoNulBefore(file.size());
                pos = file.size();
                continue;
            }
            if (file[at] == '\0')
                return Refuse(targets, results);
            window.NoNulBefore(at + 1);
            std::size_t begin = at;
            while (begin > pos && IsBlank(static_cast<unsigned char>(file[begin - 1])))
                --begin;
            line = LineAt(file, begin);
        } else {
            line = LineAt(file, pos);
        }
        const std::string_view s = Content(file, line);
        const std::size_t off = SkipSpaces(s, 0);
        const unsigned char c = At(s, off);
        if (c == '[') {
            // Whether Wine makes a key of the section does not depend on the target.
            bool valid = false;
            bool matched = false;
            TTarget* exact = nullptr;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                matches[i] = TPathMatch::None;
                if (targets[i].SameAs != std::string_view::npos)
                    continue;
                const THeader header = ReadHeader(s, off + 1, targets[i].Path);
                valid = header.Valid;
                matches[i] = targets[i].Valid ? header.Match : TPathMatch::None;
                matched = matched || matches[i] != TPathMatch::None;
            }
            // Only a key's hex list can swallow a '[' line, and a swallowed line leaves
            // that key open. Whether it was swallowed matters for a match, and for a line
            // Wine would refuse as a section: taken as real, it would close the key and
            // hide the lists that swallow later lines.
            if (inKey && (matched || !valid) && !IsRealSectionLine(file, line.Begin, dataBegin, true)) {
                pos = line.End;
                continue;
            }
            inKey = valid;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (matches[i] == TPathMatch::None)
                    continue;
                targets[i].Found = true;
                if (matches[i] == TPathMatch::Exact)
                    exact = &targets[i];
            }
            if (exact) {
                // The section may go on past the window: the window moves on, keeping
                // what the next section line may need, until the section is read.
                std::size_t at = line.End;
                for (;;) {
                    const TSectionEnd end = ParseSection(
                        window.View(), at, *exact->Values, window.Base(), !window.AtEnd(), parsed);
                    at = end.End;
                    if (end.Complete)
                        break;
                    const std::size_t keep
                        = ContinuedRunStart(window.View(), at, window.Base() == 0 ? first.End : 0);
                    const std::size_t base = window.Base();
                    window.More(keep);
                    if (window.SawNul())
                        return Refuse(targets, results);
                    at -= window.Base() - base;
                }
                pos = at;
                continue;
            }
        } else if (c == '#' && !inKey && s.substr(off).starts_with("#arch=")) {
            // Wine stops loading a branch at an unknown architecture and never saves it.
            const std::string_view value = s.substr(off + 6);
            if ((value != "win32" && value != "win64") || (!arch.empty() && value != arch))
                return Refuse(targets, results);
            arch = value;
        }
        pos = line.End;
    }
    if (window.SawNul())
        return Refuse(targets, results);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].SameAs != std::string_view::npos) {
            const TTarget& same = targets[targets[i].SameAs];
            targets[i].Found = same.Found;
            if (same.Found) {
                for (const TValue& value : same.Values->Values())
                    targets[i].Values->Merge(value);
            }
        }
        if (!targets[i].Found)
            targets[i].Values->Clear();
        results[i] = targets[i].Found ? TKeyLookup::Found : TKeyLookup::NoKey;
    }
}

TKeyLookup FindKeyIn(
    TWindow& window, std::u16string_view keyPath, TKeyValues& values, bool compareBytes = true)
{
    TTarget target(keyPath, values, compareBytes);
    TKeyLookup result = TKeyLookup::NoKey;
    FindKeysIn(window, { &target, 1 }, { &result, 1 });
    return result;
}

} // namespace

TKeyLookup FindKey(std::string_view file, std::u16string_view keyPath, TKeyValues& values)
{
    TWindow window(file);
    return FindKeyIn(window, keyPath, values);
}

TKeyLookup FindKeyDecodingEverySection(std::string_view file, std::u16string_view keyPath, TKeyValues& values)
{
    TWindow window(file);
    return FindKeyIn(window, keyPath, values, false);
}

TKeyLookup FindKey(
    THiveReader& reader, std::u16string_view keyPath, TKeyValues& values, std::size_t pieceSize)
{
    TWindow window(reader, pieceSize);
    return FindKeyIn(window, keyPath, values);
}

namespace {

std::vector<TKeyLookup> FindKeysIn(
    TWindow& window, std::span<const std::u16string> keyPaths, std::span<TKeyValues> values)
{
    if (values.size() != keyPaths.size())
        throw std::invalid_argument("FindKeys needs one value table per key");
    std::vector<TTarget> targets;
    targets.reserve(keyPaths.size());
    for (std::size_t i = 0; i < keyPaths.size(); ++i)
        targets.emplace_back(keyPaths[i], values[i], true);
    std::vector<TKeyLookup> results(keyPaths.size(), TKeyLookup::NoKey);
    FindKeysIn(window, targets, results);
    return results;
}

} // namespace

std::vector<TKeyLookup> FindKeys(
    std::string_view file, std::span<const std::u16string> keyPaths, std::span<TKeyValues> values)
{
    TWindow window(file);
    return FindKeysIn(window, keyPaths, values);
}

std::vector<TKeyLookup> FindKeys(THiveReader& reader, std::span<const std::u16string> keyPaths,
    std::span<TKeyValues> values, std::size_t pieceSize)
{
    TWindow window(reader, pieceSize);
    return FindKeysIn(window, keyPaths, values);
}

namespace {

// Kept out of line: inlined, the copy of a count the compiler knows to be small becomes a
// rep movs, which takes longer to start than to copy the few units of a name.
[[gnu::noinline]] void AppendUnits(std::u16string& out, const char16_t* units, std::size_t count)
{
    out.append(units, count);
}

std::size_t DecodeRun(std::string_view text, std::size_t pos, char endChar, std::u16string& out)
{
    out.clear();
    const auto end = static_cast<unsigned char>(endChar);
    // Units gather here and go over to out a buffer at a time.
    constexpr std::size_t kRoom = 256;
    char16_t buffer[kRoom];
    std::size_t held = 0;
    std::size_t p = pos;
    const auto plain = [end](unsigned char c) { return c != end && c != '\\' && c != 0 && c < 0x80; };
    for (;;) {
        // Plain ASCII stands for itself: sixteen bytes at a time are widened into the
        // buffer at once and kept up to the first one that is not plain.
        for (;;) {
            if (held > kRoom - 16) {
                AppendUnits(out, buffer, held);
                held = 0;
            }
#if defined(__x86_64__)
            if (p + 16 <= text.size()) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
                const __m128i special
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(end))),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                        _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(buffer + held), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + held + 8),
                    _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
                // The sign bits are the bytes from 0x80 on.
                const auto stops
                    = static_cast<unsigned>(_mm_movemask_epi8(special) | _mm_movemask_epi8(bytes));
                if (stops == 0) {
                    held += 16;
                    p += 16;
                    continue;
                }
                const auto n = static_cast<std::size_t>(std::countr_zero(stops));
                held += n;
                p += n;
                break;
            }
#endif
            while (held < kRoom && p < text.size() && plain(static_cast<unsigned char>(text[p])))
                buffer[held++] = static_cast<unsigned char>(text[p++]);
            if (held < kRoom)
                break;
        }
        if (!At(text, p) || At(text, p) == end)
            break;
        char16_t units[2];
        const int n = DecodeUnitQuick(text, p, units);
        if (n < 0)
            break;
        if (held + 2 > kRoom) {
            AppendUnits(out, buffer, held);
            held = 0;
        }
        for (int k = 0; k < n; ++k)
            buffer[held++] = units[k];
    }
    AppendUnits(out, buffer, held);
    return At(text, p) ? p + 1 : std::string_view::npos;
}

} // namespace

std::optional<std::size_t> DecodeString(
    std::string_view text, std::size_t pos, char endChar, std::u16string& out)
{
    const std::size_t after = DecodeRun(text, pos, endChar, out);
    if (after == std::string_view::npos)
        return std::nullopt;
    return after;
}

std::u16string FoldCase(std::u16string_view name)
{
    std::u16string folded(name.size(), u'\0');
    std::transform(name.begin(), name.end(), folded.begin(), FoldUnit);
    return folded;
}

bool NamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    // Mostly the names are the same units: one comparison of their bytes tells.
    if (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0)
        return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldUnit(a[i]) != FoldUnit(b[i]))
            return false;
    }
    return true;
}

std::u16string StringData(std::string_view data)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(
            static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

std::string WithoutRanges(std::string_view file, std::vector<TByteRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
        [](const TByteRange& a, const TByteRange& b) { return a.Begin < b.Begin; });
    std::string out;
    out.reserve(file.size());
    std::size_t pos = 0;
    for (const auto& range : ranges) {
        if (range.Begin > pos)
            out.append(file.substr(pos, range.Begin - pos));
        pos = std::max(pos, range.End);
    }
    if (pos < file.size())
        out.append(file.substr(pos));
    return out;
}

namespace {

// Key paths compare component by component, each ignoring case, so that a parent sorts
// before its children as in Wine's depth-first save.
std::vector<std::u16string> PathComponents(std::u16string_view canonical)
{
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (start <= canonical.size()) {
        const std::size_t end = canonical.find(u'\\', start);
        parts.emplace_back(canonical.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The key name as Wine writes it in a section line: backslash, ']' and characters outside
// printable ASCII escaped.
std::string SectionPath(std::u16string_view path)
{
    std::string out;
    for (const char16_t unit : path) {
        if (unit == u'\\')
            out += "\\\\";
        else if (unit == u']' || unit == u'[')
            out += std::string("\\") + static_cast<char>(unit);
        else if (unit >= 0x20 && unit < 0x7f)
            out += static_cast<char>(unit);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%04x", static_cast<unsigned>(unit));
            out += hex;
        }
    }
    return out;
}

} // namespace

std::optional<std::u16string> ValueLineName(std::string_view lines)
{
    const std::size_t at = SkipSpaces(lines, 0);
    if (At(lines, at) == '@')
        return std::u16string();
    if (At(lines, at) != '"')
        return std::nullopt;
    std::u16string name;
    if (!DecodeString(lines, at + 1, '"', name))
        return std::nullopt;
    return name;
}

std::optional<std::string> WithValueLines(
    std::string_view file, std::u16string_view keyPath, std::string_view lines, std::uint64_t unixSeconds)
{
    const auto name = ValueLineName(lines);
    if (!name)
        return std::nullopt;
    TKeyValues values;
    const TKeyLookup lookup = FindKey(file, keyPath, values);
    if (lookup == TKeyLookup::Unparseable || values.Find(*name) >= 0)
        return std::nullopt;
    std::u16string target;
    if (!CanonicalPath(keyPath, target))
        return std::nullopt;
    const std::u16string folded = FoldCase(*name);
    std::string text(lines);
    if (!text.empty() && text.back() != '\n')
        text += '\n';

    // The key's own section lines, and every section line with its path for the order of
    // keys.
    struct TSection {
        std::size_t Begin;
        std::size_t End;
        std::vector<std::u16string> Path;
        bool Exact;
    };
    std::vector<TSection> sections;
    std::size_t pos = LineAt(file, 0).End;
    std::u16string decoded;
    std::u16string canonical;
    while (pos < file.size()) {
        const TLine line = LineAt(file, pos);
        const std::string_view content = Content(file, line);
        const std::size_t off = SkipSpaces(content, 0);
        if (At(content, off) == '[' && DecodeString(content, off + 1, ']', decoded)
            && CanonicalPath(decoded, canonical))
            sections.push_back({ line.Begin, line.End, PathComponents(canonical), canonical == target });
        pos = line.End;
    }

    if (lookup == TKeyLookup::Found) {
        // Before the first value that sorts after the name; else after the last value.
        std::size_t insertAt = std::string_view::npos;
        std::size_t lastEnd = 0;
        for (const TValue& value : values.Values()) {
            if (value.Lines.empty())
                continue;
            if (insertAt == std::string_view::npos && FoldCase(value.Name) > folded)
                insertAt = value.Lines.front().Begin;
            for (const TByteRange& range : value.Lines)
                lastEnd = std::max(lastEnd, range.End);
        }
        if (insertAt == std::string_view::npos && lastEnd > 0)
            insertAt = lastEnd;
        if (insertAt == std::string_view::npos) {
            // No value yet: after the section line and the lines of its metadata.
            for (const TSection& section : sections) {
                if (!section.Exact)
                    continue;
                insertAt = section.End;
                while (insertAt < file.size()) {
                    const TLine line = LineAt(file, insertAt);
                    const std::string_view content = Content(file, line);
                    if (At(content, SkipSpaces(content, 0)) != '#')
                        break;
                    insertAt = line.End;
                }
                break;
            }
        }
        if (insertAt != std::string_view::npos) {
            std::string out(file.substr(0, insertAt));
            if (!out.empty() && out.back() != '\n')
                out += '\n';
            out += text;
            out += file.substr(insertAt);
            return out;
        }
    }

    // A section of its own, before the first section whose key sorts after it.
    const std::vector<std::u16string> ours = PathComponents(target);
    std::size_t insertAt = file.size();
    for (const TSection& section : sections) {
        if (section.Path > ours) {
            insertAt = section.Begin;
            break;
        }
    }
    // Ticks of 100 ns since 1601, as Wine's "#time=" line has them.
    const std::uint64_t ticks = (unixSeconds + 11644473600ull) * 10000000ull;
    char header[64];
    std::snprintf(header, sizeof header, "] %llu\n#time=%llx\n", static_cast<unsigned long long>(unixSeconds),
        static_cast<unsigned long long>(ticks));
    std::string section = "[" + SectionPath(keyPath) + header + text;
    std::string out;
    if (insertAt < file.size()) {
        // Wine writes an empty line before every section line: the new one takes the empty
        // line in front of the next section and gives it one of its own.
        out.assign(file.substr(0, insertAt));
        out += section;
        out += '\n';
        out += file.substr(insertAt);
    } else {
        out.assign(file);
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += '\n';
        out += section;
    }
    return out;
}

} // namespace Platform::Hive
