// SPDX-License-Identifier: MIT
#pragma once

// Writes a Wine registry branch file (user.reg) byte for byte as Wine 8's wineserver saves
// it, so that code reading and editing the hive meets the real format: the header lines,
// one section per key that holds values (or has no subkeys), keys and values in Wine's
// case-insensitive order, and Wine's string escapes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace SampleHost {

// Escapes UTF-16 text as Wine's dump_strW does: ASCII only; "\\" and the two given quote
// characters get a backslash; control characters become \a \b \t \n \v \f \r \e or an
// octal escape; everything above 127 becomes \x with the fewest hex digits, padded to four
// when an ASCII hex digit follows.
std::string EscapeWineString(std::u16string_view text, char quoteOpen, char quoteClose);

// CP1252 bytes to UTF-16 code units (every CP1252 character is one unit).
std::u16string Cp1252ToUtf16(std::string_view cp1252);

// Wine orders key and value names by their upper-cased UTF-16 units, shorter first on a
// common prefix.
bool WineNameLess(std::u16string_view a, std::u16string_view b);

class THiveWriter final {
public:
    // Registry types as Wine numbers them.
    static constexpr std::uint32_t RegSz = 1;
    static constexpr std::uint32_t RegExpandSz = 2;
    static constexpr std::uint32_t RegBinary = 3;
    static constexpr std::uint32_t RegDword = 4;
    static constexpr std::uint32_t RegMultiSz = 7;

    // The branch is named in the header; the time stamps are fixed so that the same
    // calls always give the same bytes.
    explicit THiveWriter(std::string userSid = "S-1-5-21-0-0-0-1000");

    // Key paths are below the branch, components separated by "\", CP1252. A key that
    // is added twice (in any letter case) is one key. Adding a value adds its key.
    void AddKey(std::string_view keyPath);
    // An empty name is the key's default value (written "@=").
    void SetString(
        std::string_view keyPath, std::string_view name, std::string_view value, std::uint32_t type = RegSz);
    void SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value);
    void SetBinary(std::string_view keyPath, std::string_view name, const std::vector<std::uint8_t>& data,
        std::uint32_t type = RegBinary);

    // The whole file.
    std::string Text() const;

private:
    struct TValue {
        std::u16string Name;
        std::uint32_t Type = RegSz;
        std::u16string Text; // string types, without the terminating NUL
        std::vector<std::uint8_t> Data; // other types
    };
    struct TKey {
        std::u16string Name;
        std::vector<TKey> Subkeys;
        std::vector<TValue> Values;
        // Upper-cased names to positions, so that large keys are built in n log n.
        std::map<std::u16string, std::size_t> SubkeyIndex;
        std::map<std::u16string, std::size_t> ValueIndex;
        std::uint32_t Seconds = 0;
    };

    TKey& Key(std::string_view keyPath);
    TValue& Value(std::string_view keyPath, std::string_view name);
    void SaveKey(const TKey& key, const std::u16string& path, std::string& out) const;
    static void SaveValue(const TValue& value, std::string& out);

    std::string userSid_;
    TKey root_;
    std::uint32_t nextSeconds_ = 1797901470;
};

} // namespace SampleHost
