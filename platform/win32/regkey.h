// SPDX-License-Identifier: MIT
#pragma once

// One key of the current user's registry branch (HKEY_CURRENT_USER), through the Reg*
// calls. Names and texts are CP1252; the registry holds UTF-16, converted with the rules
// of textutil.h. A name the registry holds with characters CP1252 lacks reads with '?' in
// their place and is found again by what it reads as, unless another value of the key
// reads the same: then it can be tested and read, but DeleteValue leaves both alone
// rather than guess (as the hive accessor does).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Win32 {

// The most a single value's data may take; more is refused, never read.
inline constexpr DWORD kMaxValueBytes = DWORD { 16 } << 20;

// A value as the registry holds it: its exact name, its type and its raw bytes
// (strings UTF-16LE with their NUL, as RegQueryValueExW gives them).
struct TRawValue {
    std::wstring Name;
    std::uint32_t Type = REG_NONE;
    std::string Data;
};

class TRegKey final {
public:
    TRegKey() = default;
    ~TRegKey();
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;

    // Opens the key below HKEY_CURRENT_USER for reading, or for reading and changing its
    // values; never creates it. The status of RegOpenKeyExW (ERROR_SUCCESS when open).
    LSTATUS Open(std::string_view path, bool forChange);
    // Opens the key for changing, made (with its parents) when it is not there: for
    // putting back a value whose key went with it.
    LSTATUS OpenOrCreate(std::string_view path);
    void Close();
    bool IsOpen() const { return key_ != nullptr; }
    bool Writable() const { return writable_; }

    // The exact names of the values that read as name (case ignored, as the registry
    // compares), in index order. Raises ERegistryError when the key cannot be listed.
    std::vector<std::wstring> Find(std::string_view name) const;
    bool ValueExists(std::string_view name) const;
    // REG_SZ and REG_EXPAND_SZ (unexpanded) up to the first NUL; a missing value and one
    // without data read as ""; any other type raises ERegistryError.
    std::string ReadString(std::string_view name) const;
    // Value names in the registry's index order, appended to names.
    void GetValueNames(std::vector<std::string>& names) const;
    // The value found as DeleteValue finds it; nothing when it is missing or ambiguous.
    std::optional<TRawValue> ReadRaw(std::string_view name) const;
    // The value of exactly that name (case ignored); nothing when it is not there.
    std::optional<TRawValue> ReadExact(const std::wstring& exactName) const;
    // Removes the value when exactly one reads as name; true when it was removed. Raises
    // ERegistryError when the key is not open for changing or the registry refuses.
    bool DeleteValue(std::string_view name);
    // Writes a value that is not there (its exact name, type and bytes); raises
    // ERegistryError when a value of that name exists or the registry refuses.
    void CreateValue(const TRawValue& value);

private:
    std::optional<TRawValue> Query(const std::wstring& exactName) const;
    // Takes key, just opened (the object holds none).
    void Hold(HKEY key, bool writable, std::string_view path);

    HKEY key_ = nullptr;
    bool writable_ = false;
    std::string path_;
};

} // namespace Platform::Win32
