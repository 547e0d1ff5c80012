// SPDX-License-Identifier: MIT
// The registry accessor on Windows: HKEY_CURRENT_USER itself, through the Reg* calls. The
// planner's registry is never held by anyone else there, so what stands in for the
// hive's "a wineserver runs" is the planner running (wineserverprobe.h). A value is kept
// and put back as the lines Wine's hive file would give it (registryvalue.h), so a bundle
// made on either system restores on the other.
#include "registry.h"

#include "registryvalue.h"
#include "regkey.h"
#include "widestring.h"

namespace Platform {

namespace {

using Win32::TRawValue;
using Win32::TRegKey;

TRegistryValue AsRegistryValue(const TRawValue& raw)
{
    return TRegistryValue { std::u16string(raw.Name.begin(), raw.Name.end()), raw.Type, raw.Data };
}

std::wstring WideName(const std::u16string& name)
{
    return std::wstring(name.begin(), name.end());
}

} // namespace

bool RegistryPresent(const TWinePrefix&)
{
    return true;
}

// Nothing to check ahead: the registry takes a value deletion whenever the key could be
// opened for changing, which the deletion itself tries.
void CheckHiveWritable(const TWinePrefix&)
{
}

std::optional<std::string> ReadValueLines(
    const TWinePrefix&, std::string_view key, std::string_view valueName)
{
    TRegKey regKey;
    if (regKey.Open(key, false) != ERROR_SUCCESS)
        return std::nullopt;
    const std::optional<TRawValue> raw = regKey.ReadRaw(valueName);
    if (!raw)
        return std::nullopt;
    return ValueLines(AsRegistryValue(*raw));
}

std::optional<std::string> CurrentLinesOfValue(
    const TWinePrefix&, std::string_view key, std::string_view lines)
{
    const std::optional<TRegistryValue> wanted = ValueFromLines(lines);
    if (!wanted)
        return std::nullopt;
    TRegKey regKey;
    if (regKey.Open(key, false) != ERROR_SUCCESS)
        return std::nullopt;
    const std::optional<TRawValue> raw = regKey.ReadExact(WideName(wanted->Name));
    if (!raw)
        return std::nullopt;
    return ValueLines(AsRegistryValue(*raw));
}

void InsertValueLines(const TWinePrefix& prefix, std::string_view key, std::string_view lines,
    const TServerLocations& locations)
{
    if (WineServerRunning(prefix, locations))
        throw ERegistryError("The planner is running");
    const std::optional<TRegistryValue> value = ValueFromLines(lines);
    if (!value)
        throw ERegistryError("The value cannot be put back into HKEY_CURRENT_USER\\" + std::string(key));
    TRegKey regKey;
    // The key is made again when it is gone, as the hive's section is.
    const LSTATUS status = regKey.OpenOrCreate(key);
    if (status != ERROR_SUCCESS)
        throw ERegistryError("HKEY_CURRENT_USER\\" + std::string(key)
            + " cannot be opened: " + Win32::ErrorText(static_cast<unsigned long>(status)));
    regKey.CreateValue(TRawValue { WideName(value->Name), value->Type, value->Data });
}

// No hive to share between openings: each reads the registry itself.
struct THiveReadScope::TSnapshot { };

THiveReadScope::THiveReadScope() = default;

THiveReadScope::THiveReadScope(std::vector<std::string>)
{
}

THiveReadScope::~THiveReadScope() = default;

struct TRegistry::TImpl {
    TImpl(TWinePrefix prefix, TServerLocations serverLocations)
        : Prefix(std::move(prefix))
        , ServerLocations(std::move(serverLocations))
    {
    }

    TWinePrefix Prefix;
    TServerLocations ServerLocations;
    TRegKey Key;
    TRegistryFailure Failure = TRegistryFailure::None;

    // lookForPlanner: false when the caller has just looked for the planner itself.
    bool Open(std::string_view path, bool forChange, bool lookForPlanner = true)
    {
        Key.Close();
        Failure = TRegistryFailure::None;
        if (forChange && lookForPlanner && WineServerRunning(Prefix, ServerLocations)) {
            Failure = TRegistryFailure::HostRunning;
            return false;
        }
        const LSTATUS status = Key.Open(path, forChange);
        if (status == ERROR_SUCCESS)
            return true;
        Failure = status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND
            ? TRegistryFailure::NoKey
            : TRegistryFailure::Unreadable;
        return false;
    }
};

TRegistry::TRegistry(TWinePrefix prefix, TServerLocations serverLocations)
    : impl_(std::make_unique<TImpl>(std::move(prefix), std::move(serverLocations)))
{
}

TRegistry::~TRegistry() = default;

bool TRegistry::OpenKeyReadOnly(std::string_view key)
{
    return impl_->Open(key, false);
}

bool TRegistry::OpenKeyReadOnly(std::string_view key, std::string_view)
{
    // The system's registry reads one value by name whatever the key holds.
    return impl_->Open(key, false);
}

bool TRegistry::OpenKey(std::string_view key)
{
    return impl_->Open(key, true);
}

void TRegistry::CloseKey()
{
    impl_->Key.Close();
}

TRegistryFailure TRegistry::LastFailure() const
{
    return impl_->Failure;
}

bool TRegistry::ValueExists(std::string_view name) const
{
    return impl_->Key.ValueExists(name);
}

std::string TRegistry::ReadString(std::string_view name) const
{
    return impl_->Key.ReadString(name);
}

void TRegistry::GetValueNames(std::vector<std::string>& names) const
{
    impl_->Key.GetValueNames(names);
}

void TRegistry::TakeStrings(const std::function<void(std::string_view name, std::string_view text)>& visit)
{
    std::vector<std::pair<std::string, std::string>> strings;
    ReadStrings(
        [&strings](std::string_view name, std::string_view text) { strings.emplace_back(name, text); });
    for (auto at = strings.rbegin(); at != strings.rend(); ++at)
        visit(at->first, at->second);
    impl_->Key.Close();
}

std::optional<std::string> TRegistry::StoredName(std::string_view name) const
{
    const std::optional<TRawValue> raw = impl_->Key.ReadRaw(name);
    if (!raw)
        return std::nullopt;
    return Win32::Cp1252FromWide(raw->Name);
}

void TRegistry::ReadStrings(
    const std::function<void(std::string_view name, std::string_view text)>& visit) const
{
    std::vector<std::string> names;
    impl_->Key.GetValueNames(names);
    for (const std::string& name : names) {
        std::string text;
        try {
            text = impl_->Key.ReadString(name);
        } catch (const ERegistryError&) {
            continue; // not text
        }
        visit(name, text);
    }
}

bool TRegistry::DeleteValue(std::string_view name)
{
    TImpl& impl = *impl_;
    if (!impl.Key.IsOpen() || !impl.Key.Writable())
        return false;
    // At every change: the planner may have started since the key was opened.
    if (WineServerRunning(impl.Prefix, impl.ServerLocations)) {
        impl.Failure = TRegistryFailure::HostRunning;
        return false;
    }
    return impl.Key.DeleteValue(name);
}

bool TRegistry::DeleteValueOfKey(std::string_view key, std::string_view name)
{
    TImpl& impl = *impl_;
    impl.Key.Close();
    // One look at the planner's processes for the opening and the deletion.
    if (WineServerRunning(impl.Prefix, impl.ServerLocations)) {
        impl.Failure = TRegistryFailure::HostRunning;
        return false;
    }
    return impl.Open(key, true, false) && impl.Key.DeleteValue(name);
}

} // namespace Platform
