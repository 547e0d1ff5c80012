// SPDX-License-Identifier: MIT
#include "restorebundle.h"

#include "fileerror.h"
#include "textutil.h"

#include "jsonwriter.h"
#include "sha256.h"

#include <nlohmann/json.hpp>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace Removal {

namespace {

constexpr int kManifestVersion = 1;

struct TStateName {
    TBundleState State;
    const char* Name;
};
constexpr TStateName kStateNames[] = { { TBundleState::Started, "started" },
    { TBundleState::Complete, "complete" }, { TBundleState::Failed, "failed" },
    { TBundleState::Undone, "undone" }, { TBundleState::Restored, "restored" } };

struct TRoleName {
    Platform::TFileRole Role;
    const char* Name;
};
constexpr TRoleName kRoleNames[] = { { Platform::TFileRole::Script, "script" },
    { Platform::TFileRole::Picture, "picture" }, { Platform::TFileRole::Surface, "surface" } };

struct TEntryKindName {
    TBundleEntryKind Kind;
    const char* Name;
};
constexpr TEntryKindName kEntryKindNames[] = { { TBundleEntryKind::ScriptRewrite, "rewrite" },
    { TBundleEntryKind::FileRemoval, "remove" }, { TBundleEntryKind::RegistryValue, "registry" } };

using TJson = nlohmann::json;

// The program's strings are CP1252; every byte has a Unicode character, so they go into
// JSON as text and come back unchanged.
TJson Cp1252Json(const std::string& text)
{
    return Platform::Cp1252ToUtf8(text);
}

// The text of a member, "" when it is missing or not text.
std::string Text(const TJson& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Cp1252FromJson(const TJson& object, const char* key)
{
    return Platform::Utf8ToCp1252(Text(object, key));
}

// Host paths and hive lines are bytes: text when they are UTF-8, else hex under the key
// with "Hex" appended.
void PutBytes(TJson& object, const std::string& key, const std::string& bytes)
{
    if (IsValidUtf8(bytes) && bytes.find('\0') == std::string::npos) {
        object[key] = bytes;
        return;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0f];
    }
    object[key + "Hex"] = hex;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string GetBytes(const TJson& object, const std::string& key)
{
    if (!object.contains(key + "Hex"))
        return Text(object, key.c_str());
    const std::string hex = Text(object, (key + "Hex").c_str());
    if (hex.size() % 2 != 0)
        throw EBundleError("Invalid hex text in a bundle");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            throw EBundleError("Invalid hex text in a bundle");
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

TBundleState StateFromName(const std::string& name)
{
    for (const auto& row : kStateNames)
        if (name == row.Name)
            return row.State;
    throw EBundleError("Unknown bundle state \"" + name + "\"");
}

TJson EntryJson(const TBundleEntry& entry)
{
    TJson object = TJson::object();
    for (const auto& row : kEntryKindNames)
        if (row.Kind == entry.Kind)
            object["action"] = row.Name;
    if (entry.Kind == TBundleEntryKind::RegistryValue) {
        object["key"] = Cp1252Json(entry.Key);
        object["valueName"] = Cp1252Json(entry.ValueName);
        PutBytes(object, "lines", entry.Lines);
        return object;
    }
    for (const auto& row : kRoleNames)
        if (row.Role == entry.Role)
            object["role"] = row.Name;
    object["windowsPath"] = Cp1252Json(entry.WindowsPath);
    PutBytes(object, "hostPath", entry.HostPath.string());
    // The saved name is the original's file name, bytes as the host path: one that is not
    // UTF-8 is kept as hex, so that restore finds the file under the very name it has.
    PutBytes(object, "saved", entry.Saved);
    if (!entry.OriginalSha256.empty())
        object["originalSha256"] = entry.OriginalSha256;
    if (!entry.WrittenSha256.empty())
        object["writtenSha256"] = entry.WrittenSha256;
    return object;
}

TBundleEntry EntryFromJson(const TJson& object)
{
    if (!object.is_object())
        throw EBundleError("A bundle entry is not an object");
    TBundleEntry entry;
    const std::string action = Text(object, "action");
    bool known = false;
    for (const auto& row : kEntryKindNames)
        if (action == row.Name) {
            entry.Kind = row.Kind;
            known = true;
        }
    if (!known)
        throw EBundleError("Unknown bundle entry \"" + action + "\"");
    if (entry.Kind == TBundleEntryKind::RegistryValue) {
        entry.Key = Cp1252FromJson(object, "key");
        entry.ValueName = Cp1252FromJson(object, "valueName");
        entry.Lines = GetBytes(object, "lines");
        return entry;
    }
    const std::string role = Text(object, "role");
    for (const auto& row : kRoleNames)
        if (role == row.Name)
            entry.Role = row.Role;
    entry.WindowsPath = Cp1252FromJson(object, "windowsPath");
    entry.HostPath = GetBytes(object, "hostPath");
    entry.Saved = GetBytes(object, "saved");
    entry.OriginalSha256 = Text(object, "originalSha256");
    entry.WrittenSha256 = Text(object, "writtenSha256");
    // A saved name is one plain name below files/: a manifest must not point elsewhere.
    if (entry.Saved.empty() || entry.Saved.find('/') != std::string::npos || entry.Saved == "."
        || entry.Saved == "..")
        throw EBundleError("Invalid saved file name in a bundle entry");
    if (entry.HostPath.empty() || !entry.HostPath.is_absolute())
        throw EBundleError("Invalid host path in a bundle entry");
    return entry;
}

} // namespace

const char* BundleStateName(TBundleState state)
{
    for (const auto& row : kStateNames)
        if (row.State == state)
            return row.Name;
    return "";
}

std::filesystem::path DefaultBundleRoot()
{
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env)
            home = env;
        else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "zorvik" / "deleted";
}

std::string BundleFolderName(const TBundleManifest& manifest)
{
    // "2026-12-22T07:31:12.345Z" -> "20261222T073112.345Z": sorts by time, no colons.
    std::string time;
    for (const char c : manifest.StartTime)
        if (c != '-' && c != ':')
            time += c;
    std::string safe;
    for (const char c : manifest.BlockName) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || c == '_' || c == '-' || c == '.';
        safe += plain ? c : '_';
        if (safe.size() >= 64)
            break;
    }
    if (safe.empty() || safe.front() == '.')
        safe.insert(safe.begin(), '_');
    return time + "-" + (manifest.Kind == TItemKind::Furniture ? "furniture" : "gadget") + "-" + safe;
}

std::string Sha256Hex(std::string_view bytes)
{
    return Platform::Sha256Hex(bytes);
}

void SaveManifest(const std::filesystem::path& bundleDir, const TBundleManifest& manifest)
{
    TJson object = TJson::object();
    object["version"] = kManifestVersion;
    PutBytes(object, "prefix", manifest.Prefix.string());
    object["kind"] = manifest.Kind == TItemKind::Furniture ? "furniture" : "gadget";
    object["valueName"] = Cp1252Json(manifest.ValueName);
    object["displayText"] = Cp1252Json(manifest.DisplayText);
    object["blockName"] = Cp1252Json(manifest.BlockName);
    object["started"] = manifest.StartTime;
    object["state"] = BundleStateName(manifest.State);
    TJson entries = TJson::array();
    for (const TBundleEntry& entry : manifest.Entries)
        entries.push_back(EntryJson(entry));
    object["entries"] = std::move(entries);
    Platform::AtomicWriteFile(bundleDir / kManifestName, IndentedJson(object));
}

TBundleManifest LoadManifest(const std::filesystem::path& bundleDir)
{
    const auto file = bundleDir / kManifestName;
    const std::string bytes = Platform::ReadFileBytes(file);
    const TJson object = TJson::parse(bytes, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        throw EBundleError(file.string() + ": not valid JSON");
    const auto version = object.find("version");
    if (version == object.end() || !version->is_number() || version->get<double>() != kManifestVersion)
        throw EBundleError(file.string() + ": not a restore bundle of this version");
    TBundleManifest manifest;
    manifest.Prefix = GetBytes(object, "prefix");
    manifest.Kind = Text(object, "kind") == "gadget" ? TItemKind::Gadget : TItemKind::Furniture;
    manifest.ValueName = Cp1252FromJson(object, "valueName");
    manifest.DisplayText = Cp1252FromJson(object, "displayText");
    manifest.BlockName = Cp1252FromJson(object, "blockName");
    manifest.StartTime = Text(object, "started");
    manifest.State = StateFromName(Text(object, "state"));
    if (const auto entries = object.find("entries"); entries != object.end() && entries->is_array())
        for (const TJson& entry : *entries)
            manifest.Entries.push_back(EntryFromJson(entry));
    return manifest;
}

std::vector<TBundleInfo> ListBundles(const std::filesystem::path& root)
{
    std::vector<TBundleInfo> bundles;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec) || it->is_symlink(ec))
            continue;
        try {
            TBundleInfo info;
            info.Dir = it->path();
            info.Id = it->path().filename().string();
            info.Manifest = LoadManifest(info.Dir);
            bundles.push_back(std::move(info));
        } catch (const std::exception&) {
            // Not a bundle of ours, or one that cannot be read: not listed.
        }
    }
    std::sort(bundles.begin(), bundles.end(),
        [](const TBundleInfo& a, const TBundleInfo& b) { return a.Id > b.Id; });
    return bundles;
}

std::optional<TBundleInfo> FindInterruptedBundle(
    const std::filesystem::path& root, const std::filesystem::path& prefix)
{
    std::error_code ec;
    const auto wanted = std::filesystem::weakly_canonical(prefix, ec);
    for (TBundleInfo& info : ListBundles(root)) {
        if (info.Manifest.State != TBundleState::Started)
            continue;
        std::error_code other;
        if (std::filesystem::weakly_canonical(info.Manifest.Prefix, other) == wanted)
            return std::move(info);
    }
    return std::nullopt;
}

void MarkBundle(const std::filesystem::path& bundleDir, TBundleState state)
{
    TBundleManifest manifest = LoadManifest(bundleDir);
    manifest.State = state;
    SaveManifest(bundleDir, manifest);
}

void PruneBundles(const std::filesystem::path& root, std::size_t keep)
{
    const std::vector<TBundleInfo> bundles = ListBundles(root);
    for (std::size_t i = keep; i < bundles.size(); ++i) {
        std::error_code ec;
        std::filesystem::remove_all(bundles[i].Dir, ec);
    }
}

} // namespace Removal
