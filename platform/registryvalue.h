// SPDX-License-Identifier: MIT
#pragma once

// A registry value as the lines Wine's hive file gives it ("name"="text", dword:,
// hex(N):, …): the form a restore bundle keeps a value in, so that a value taken from the
// hive file or from the real registry goes back into either.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct TRegistryValue {
    std::u16string Name; // empty: the key's default value
    std::uint32_t Type = 0; // REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3, REG_DWORD 4, ...
    std::string Data; // the raw bytes; strings UTF-16LE with their terminating NUL
};

// The value's lines as Wine saves it: a properly terminated string as "…" (str(N): for
// types other than REG_SZ), a four-byte REG_DWORD as dword:, anything else as a hex list
// wrapped where Wine wraps it; only ASCII, every other unit escaped as Wine escapes it.
// Each line ends with '\n'.
std::string ValueLines(const TRegistryValue& value);

// The value the lines stand for, read as Wine reads them; nothing when they are no value
// line.
std::optional<TRegistryValue> ValueFromLines(std::string_view lines);

} // namespace Platform
