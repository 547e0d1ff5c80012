// SPDX-License-Identifier: MIT
#pragma once

// Text values as the registry holds them (UTF-16) and what the program reads (CP1252):
// one table for both back ends, so the hive accessor and the Reg* one read alike.

#include <string>

namespace PlatformTest {

struct TRegistryTextCase {
    const char* Name;
    std::u16string Data; // the value's units, without a terminating NUL
    std::string Read;
};

inline const TRegistryTextCase kRegistryTextCases[] = {
    { "Ascii", u"Tisch 01", "Tisch 01" },
    { "Latin1", u"Sessel \u00c4 \u00f6 \u00df", "Sessel \xc4 \xf6 \xdf" },
    { "Cp1252Only", u"140 \u20ac \u201eGlas\u201c \u0160", "140 \x80 \x84Glas\x93 \x8a" },
    { "LackedCharacter", u"Stra\u0142e \u0100", "Stra?e ?" },
    { "SurrogatePairIsOneCharacter", u"Vase \U0001F3FA", "Vase ?" },
    { "LoneSurrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b" },
    { "UndefinedBytesAsC1Controls", u"\u0081\u008d\u008f\u0090\u009d", "\x81\x8d\x8f\x90\x9d" },
    { "StopsAtNul", std::u16string(u"vor\0nach", 8), "vor" },
    { "Empty", u"", "" },
};

} // namespace PlatformTest
