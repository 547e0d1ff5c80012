// SPDX-License-Identifier: MIT
#pragma once

// What the hive library's tests share: a file with the header line, values as the
// registry holds them, and texts widened and narrowed for cases and messages.

#include "hive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace Hive::Testing {

inline std::string Header(std::string_view body)
{
    return std::string(kHeaderLine) + "\n" + std::string(body);
}

inline std::u16string Decode(std::string_view quoted)
{
    std::u16string out;
    EXPECT_TRUE(DecodeString(quoted, 0, '"', out)) << quoted;
    return out;
}

inline std::optional<TValue> Lookup(const TKeyValues& values, std::u16string_view name)
{
    const int i = values.Find(name);
    if (i < 0)
        return std::nullopt;
    return values.Values()[static_cast<std::size_t>(i)];
}

inline std::string Utf16Le(std::u16string_view text, bool terminated = true)
{
    std::string out;
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    if (terminated)
        out.append(2, '\0');
    return out;
}

// ASCII text as UTF-16 units.
inline std::u16string Wide(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// UTF-16 units for a message: ASCII as it stands, any other unit as \x{...}.
inline std::string Shown(std::u16string_view units)
{
    std::string out;
    for (const char16_t unit : units) {
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\x{%x}", static_cast<unsigned>(unit));
            out += hex;
        }
    }
    return out;
}

} // namespace Hive::Testing
