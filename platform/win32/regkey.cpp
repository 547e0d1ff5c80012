// SPDX-License-Identifier: MIT
#include "regkey.h"

#include "registry.h"
#include "textutil.h"
#include "widestring.h"

#include <algorithm>
#include <limits>

namespace Platform::Win32 {

namespace {

// The registry's longest value name, in units, and room for its NUL.
constexpr DWORD kMaxValueNameUnits = 16383 + 1;

[[noreturn]] void Fail(const std::string& what, LSTATUS status)
{
    throw ERegistryError(what + ": " + ErrorText(static_cast<unsigned long>(status)));
}

std::string Quoted(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

} // namespace

TRegKey::~TRegKey()
{
    Close();
}

void TRegKey::Hold(HKEY key, bool writable, std::string_view path)
{
    key_ = key;
    writable_ = writable;
    path_ = path;
}

LSTATUS TRegKey::Open(std::string_view path, bool forChange)
{
    Close();
    // Changing means deleting a value and, for a restore, writing one back: no more rights
    // than those.
    const REGSAM access = forChange ? (KEY_READ | KEY_SET_VALUE) : KEY_READ;
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, WideFromCp1252(path).c_str(), 0, access, &key);
    if (status == ERROR_SUCCESS)
        Hold(key, forChange, path);
    return status;
}

LSTATUS TRegKey::OpenOrCreate(std::string_view path)
{
    Close();
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, WideFromCp1252(path).c_str(), 0, nullptr,
        REG_OPTION_NON_VOLATILE, KEY_READ | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS)
        Hold(key, true, path);
    return status;
}

void TRegKey::Close()
{
    if (key_)
        RegCloseKey(key_);
    key_ = nullptr;
    writable_ = false;
    path_.clear();
}

std::vector<std::wstring> TRegKey::Find(std::string_view name) const
{
    if (!key_)
        return {};
    const std::wstring wide = WideFromCp1252(name);
    // Only a '?' can stand for characters CP1252 lacks: any other name reads as itself
    // alone, and the registry finds it directly.
    if (name.find(kReplacementChar) == std::string_view::npos) {
        const LSTATUS status = RegQueryValueExW(key_, wide.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)
            return { wide };
        return {};
    }
    std::vector<std::wstring> found;
    std::vector<wchar_t> buffer(kMaxValueNameUnits);
    for (DWORD index = 0;; ++index) {
        DWORD units = static_cast<DWORD>(buffer.size());
        const LSTATUS status
            = RegEnumValueW(key_, index, buffer.data(), &units, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            Fail("The values of " + path_ + " cannot be listed", status);
        const std::wstring_view candidate(buffer.data(), units);
        if (SameNameIgnoringCase(WideFromCp1252(Cp1252FromWide(candidate)), wide))
            found.emplace_back(candidate);
    }
    return found;
}

bool TRegKey::ValueExists(std::string_view name) const
{
    return !Find(name).empty();
}

std::optional<TRawValue> TRegKey::Query(const std::wstring& exactName) const
{
    TRawValue value;
    value.Name = exactName;
    DWORD size = 0;
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueExW(key_, exactName.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: ask again with the size it has then.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            Fail("The value " + Quoted(Cp1252FromWide(exactName)) + " of " + path_ + " cannot be read",
                status);
        if (size > kMaxValueBytes)
            throw ERegistryError("The value " + Quoted(Cp1252FromWide(exactName)) + " of " + path_
                + " is larger than " + std::to_string(kMaxValueBytes >> 20) + " MB");
        value.Data.assign(size, '\0');
        DWORD got = size;
        status = RegQueryValueExW(
            key_, exactName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.Data.data()), &got);
        if (status == ERROR_SUCCESS) {
            value.Data.resize(std::min(got, size));
            value.Type = type;
            return value;
        }
        size = got;
    }
    Fail("The value " + Quoted(Cp1252FromWide(exactName)) + " of " + path_ + " keeps changing", status);
}

std::string TRegKey::ReadString(std::string_view name) const
{
    if (!key_)
        throw ERegistryError("No registry key is open to read " + Quoted(name));
    const std::vector<std::wstring> names = Find(name);
    if (names.empty())
        return {};
    const std::optional<TRawValue> value = Query(names.front());
    // No data reads as empty text whatever the type.
    if (!value || value->Data.empty())
        return {};
    if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)
        throw ERegistryError("Invalid data type for " + Quoted(name));
    std::wstring text(value->Data.size() / 2, L'\0');
    std::copy_n(value->Data.data(), text.size() * 2, reinterpret_cast<char*>(text.data()));
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    return Cp1252FromWide(text);
}

void TRegKey::GetValueNames(std::vector<std::string>& names) const
{
    if (!key_)
        return;
    DWORD count = 0;
    DWORD longest = 0;
    const LSTATUS info = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
        &longest, nullptr, nullptr, nullptr);
    if (info != ERROR_SUCCESS)
        Fail("The values of " + path_ + " cannot be listed", info);
    names.reserve(names.size() + count);
    std::vector<wchar_t> buffer(std::min<DWORD>(longest + 1, kMaxValueNameUnits));
    for (DWORD index = 0;;) {
        DWORD units = static_cast<DWORD>(buffer.size());
        const LSTATUS status
            = RegEnumValueW(key_, index, buffer.data(), &units, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // A longer name came in since the count: the same index again with all the room.
        if (status == ERROR_MORE_DATA && buffer.size() < kMaxValueNameUnits) {
            buffer.resize(kMaxValueNameUnits);
            continue;
        }
        if (status != ERROR_SUCCESS)
            Fail("The values of " + path_ + " cannot be listed", status);
        names.push_back(Cp1252FromWide(std::wstring_view(buffer.data(), units)));
        ++index;
    }
}

std::optional<TRawValue> TRegKey::ReadRaw(std::string_view name) const
{
    if (!key_)
        return std::nullopt;
    const std::vector<std::wstring> names = Find(name);
    if (names.size() != 1)
        return std::nullopt;
    return Query(names.front());
}

std::optional<TRawValue> TRegKey::ReadExact(const std::wstring& exactName) const
{
    if (!key_)
        return std::nullopt;
    return Query(exactName);
}

bool TRegKey::DeleteValue(std::string_view name)
{
    if (!key_ || !writable_)
        throw ERegistryError("No registry key is open to delete " + Quoted(name));
    const std::vector<std::wstring> names = Find(name);
    if (names.size() != 1)
        return false;
    const LSTATUS status = RegDeleteValueW(key_, names.front().c_str());
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        Fail("The value " + Quoted(name) + " of " + path_ + " cannot be deleted", status);
    return true;
}

void TRegKey::CreateValue(const TRawValue& value)
{
    const std::string name = Cp1252FromWide(value.Name);
    if (!key_ || !writable_)
        throw ERegistryError("No registry key is open to write " + Quoted(name));
    if (value.Data.size() > kMaxValueBytes)
        throw ERegistryError("The value " + Quoted(name) + " is too large");
    const LSTATUS present = RegQueryValueExW(key_, value.Name.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (present == ERROR_SUCCESS || present == ERROR_MORE_DATA)
        throw ERegistryError("The value " + Quoted(name) + " of " + path_ + " is already there");
    const LSTATUS status = RegSetValueExW(key_, value.Name.c_str(), 0, value.Type,
        reinterpret_cast<const BYTE*>(value.Data.data()), static_cast<DWORD>(value.Data.size()));
    if (status != ERROR_SUCCESS)
        Fail("The value " + Quoted(name) + " of " + path_ + " cannot be written", status);
}

} // namespace Platform::Win32
