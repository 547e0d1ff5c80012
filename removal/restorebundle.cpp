// SPDX-License-Identifier: MIT
#include "restorebundle.h"

#include "fileerror.h"
#include "folderhandle.h"
#include "hostpath.h"
#include "textutil.h"
#include "userdata.h"

#include "jsonwriter.h"
#include "sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace Removal {

namespace {

// Turns a bundle's manifest into JSON and back, and lists, marks and prunes the bundle folders
// below a root. Writing runs from SaveManifest through EntryJson, reading from LoadManifest
// through EntryFromJson, and both directions share the name tables below. Listing builds on
// reading: ReadBundleRoot loads each folder, ReadPrefixBundles narrows the result to one prefix,
// and the search for an interrupted bundle and the pruning work on that. A manifest that fails to
// load makes its folder a damaged one in the listing instead of ending the listing. No state is
// kept between calls; the folders on disk are read anew.
constexpr int kManifestVersion = 1;

struct TStateName {
    TBundleState State;
    const char* Name;
};
// These names are the stored form of the states, written by BundleStateName and read by
// StateFromName. Changing one makes manifests already on disk fail to load, and a state without a
// row is saved as "", which loading refuses.
constexpr TStateName kStateNames[] = { { TBundleState::Started, "started" },
    { TBundleState::Complete, "complete" }, { TBundleState::Failed, "failed" },
    { TBundleState::Undone, "undone" }, { TBundleState::Restored, "restored" },
    { TBundleState::Restoring, "restoring" }, { TBundleState::Unsettled, "unsettled" } };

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
// Used in both directions like the state names. A kind without a row would be saved without its
// "action", and EntryFromJson rejects such an entry.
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
    // A NUL byte is valid UTF-8, so it needs its own test to be sent to the hex form.
    if (IsValidUtf8(bytes) && bytes.find('\0') == std::string::npos) {
        object[key] = bytes;
        return;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // The cast matters where char is signed: byte 0xE9 would be negative and index outside the
        // digits. As unsigned, 0xE9 >> 4 is 14 and gives 'e', 0xE9 & 0x0f is 9 and gives '9', so
        // the byte is stored as "e9".
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0f];
    }
    object[key + "Hex"] = hex;
}

// The value of one hex digit, or -1 for any other character. Upper case is accepted too, though
// PutBytes writes lower case.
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

// Reverses PutBytes. The "Hex" member wins when both are there; with neither, the result is "", so
// callers that need a value must test for it themselves.
std::string GetBytes(const TJson& object, const std::string& key)
{
    if (!object.contains(key + "Hex"))
        return Text(object, key.c_str());
    const std::string hex = Text(object, (key + "Hex").c_str());
    // An even length also keeps hex[i + 1] inside the text in the loop below.
    if (hex.size() % 2 != 0)
        throw EBundleError("Invalid hex text in a bundle");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            throw EBundleError("Invalid hex text in a bundle");
        // "e9" gives 14 * 16 + 9 = 233, the byte 0xE9 again.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// The prefix a manifest names, read without the rest of it: a damaged bundle is listed
// with its prefix when that much is readable.
std::optional<std::filesystem::path> ManifestPrefix(const std::string& bytes)
{
    // With exceptions switched off, text that does not parse gives a discarded value, which is not
    // an object and ends here as no prefix.
    const TJson document = TJson::parse(bytes, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    // The hex form is tried first, as in GetBytes. Bad hex means no prefix is known, not an error,
    // because the caller is already reporting a damaged bundle.
    if (const auto hex = document.find("prefixHex"); hex != document.end() && hex->is_string()) {
        try {
            return std::filesystem::path(GetBytes(document, "prefix"));
        } catch (const EBundleError&) {
            return std::nullopt;
        }
    }
    if (const auto text = document.find("prefix"); text != document.end() && text->is_string())
        return std::filesystem::path(text->get<std::string>());
    return std::nullopt;
}

// A missing state arrives as "", matches no row and is refused like an unknown one, so a loaded
// manifest has a state from the table.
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
    // A registry entry ends here: it has a key, a value name and lines, but no role, paths or
    // saved file.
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
    PutBytes(object, "hostPath", Platform::Utf8FromPath(entry.HostPath));
    // The saved name is the original's file name, bytes as the host path: one that is not
    // UTF-8 is kept as hex, so that restore finds the file under the very name it has.
    PutBytes(object, "saved", entry.Saved);
    // Hashes that are empty and optional values that are unset are left out, so loading finds no
    // member and leaves them empty or unset again.
    if (!entry.OriginalSha256.empty())
        object["originalSha256"] = entry.OriginalSha256;
    if (!entry.WrittenSha256.empty())
        object["writtenSha256"] = entry.WrittenSha256;
    if (entry.ModifiedNs)
        object["modifiedNs"] = *entry.ModifiedNs;
    if (entry.OwnerUid)
        object["ownerUid"] = *entry.OwnerUid;
    if (entry.OwnerGid)
        object["ownerGid"] = *entry.OwnerGid;
    return object;
}

// Rebuilds one entry and checks it before anything uses its paths. A throw here fails the whole
// LoadManifest, so one bad entry makes the bundle damaged; it is not skipped.
TBundleEntry EntryFromJson(const TJson& object)
{
    if (!object.is_object())
        throw EBundleError("A bundle entry is not an object");
    TBundleEntry entry;
    const std::string action = Text(object, "action");
    // Tells a real match from the value Kind holds before the loop, so an unknown action cannot
    // pass as a known kind.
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
    entry.HostPath = Platform::PathFromUtf8(GetBytes(object, "hostPath"));
    entry.Saved = GetBytes(object, "saved");
    entry.OriginalSha256 = Text(object, "originalSha256");
    entry.WrittenSha256 = Text(object, "writtenSha256");
    // A missing or wrongly typed number leaves the field unset and the entry still loads. The
    // owner ids below must be unsigned, so -1 is ignored there, while a negative time is accepted.
    if (const auto it = object.find("modifiedNs"); it != object.end() && it->is_number_integer())
        entry.ModifiedNs = it->get<std::int64_t>();
    if (const auto it = object.find("ownerUid"); it != object.end() && it->is_number_unsigned())
        entry.OwnerUid = it->get<std::uint32_t>();
    if (const auto it = object.find("ownerGid"); it != object.end() && it->is_number_unsigned())
        entry.OwnerGid = it->get<std::uint32_t>();
    // A saved name is one plain name below files/: a manifest must not point elsewhere.
    if (entry.Saved.empty() || entry.Saved.find('/') != std::string::npos || entry.Saved == "."
        || entry.Saved == "..")
        throw EBundleError("Invalid saved file name in a bundle entry");
    // A relative path would depend on the folder the program was started in.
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
    return Platform::UserDataFolder() / "deleted";
}

// Builds "<time>-<kind>-<block name>" with characters outside the plain set replaced. A block name
// "Red Chair#1" ends as "Red_Chair_1". The name is not made unique here: the same start time, kind
// and block name give the same folder name.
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
        // One byte in gives one byte out, so a '/' cannot split the folder name and the limit of
        // 64 counts bytes.
        safe += plain ? c : '_';
        if (safe.size() >= 64)
            break;
    }
    // An empty name becomes "_", and ".x" becomes "_.x"; the part can therefore reach 65
    // characters.
    if (safe.empty() || safe.front() == '.')
        safe.insert(safe.begin(), '_');
    return time + "-" + Host::KindName(manifest.Kind) + "-" + safe;
}

std::string Sha256Hex(std::string_view bytes)
{
    return Platform::Sha256Hex(bytes);
}

// Writes the complete manifest each time, not a change to it. The order of the entries is kept,
// and LoadManifest reads them back in that order.
void SaveManifest(const std::filesystem::path& bundleDir, const TBundleManifest& manifest)
{
    TJson object = TJson::object();
    object["version"] = kManifestVersion;
    PutBytes(object, "prefix", Platform::Utf8FromPath(manifest.Prefix));
    object["kind"] = Host::KindName(manifest.Kind);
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

// Returns a fully read manifest or throws; a caller never gets a partly filled one. Problems with
// the content raise EBundleError with the file's path in front, except those found by the helpers,
// which name no path.
TBundleManifest LoadManifest(const std::filesystem::path& bundleDir)
{
    const auto file = bundleDir / kManifestName;
    // Checking the size first keeps a huge file from being read into memory. If the size cannot be
    // had, the read below goes ahead.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size > kMaxManifestBytes)
        throw EBundleError(file.string() + ": the manifest is larger than 16 MiB");
    const std::string bytes = Platform::ReadFileBytes(file);
    // Repeated on the bytes actually read, since the file may have grown since the first check or
    // its size may have been unknown. A manifest of exactly the limit passes.
    if (bytes.size() > kMaxManifestBytes)
        throw EBundleError(file.string() + ": the manifest is larger than 16 MiB");
    const TJson object = TJson::parse(bytes, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        throw EBundleError(file.string() + ": not valid JSON");
    // Compared as a double so that 1.5 is refused; converted to int it would be cut to 1 and pass.
    const auto version = object.find("version");
    if (version == object.end() || !version->is_number() || version->get<double>() != kManifestVersion)
        throw EBundleError(file.string() + ": not a restore bundle of this version");
    TBundleManifest manifest;
    manifest.Prefix = Platform::PathFromUtf8(GetBytes(object, "prefix"));
    manifest.Kind = Text(object, "kind") == Host::KindName(TItemKind::Gadget) ? TItemKind::Gadget
                                                                              : TItemKind::Furniture;
    manifest.ValueName = Cp1252FromJson(object, "valueName");
    manifest.DisplayText = Cp1252FromJson(object, "displayText");
    manifest.BlockName = Cp1252FromJson(object, "blockName");
    manifest.StartTime = Text(object, "started");
    manifest.State = StateFromName(Text(object, "state"));
    // A manifest without an "entries" array loads with an empty list.
    if (const auto entries = object.find("entries"); entries != object.end() && entries->is_array())
        for (const TJson& entry : *entries)
            manifest.Entries.push_back(EntryFromJson(entry));
    return manifest;
}

namespace {

// Start times are compared as text, which follows time because the year comes first and the fields
// have fixed widths: "2026-12-22T..." sorts before "2026-12-21T..." here. Equal times fall back to
// the folder name, so the order is the same on each listing.
bool NewerFirst(const TBundleInfo& a, const TBundleInfo& b)
{
    if (a.Manifest.StartTime != b.Manifest.StartTime)
        return a.Manifest.StartTime > b.Manifest.StartTime;
    return a.Id > b.Id;
}

// The prefix a manifest that cannot be loaded names, when its JSON can be read that far.
std::optional<std::filesystem::path> PrefixOfDamaged(const std::filesystem::path& dir)
{
    try {
        const auto file = dir / kManifestName;
        std::error_code ec;
        // On failure file_size returns the largest possible value and sets ec, so either test ends
        // here.
        if (std::filesystem::file_size(file, ec) > kMaxManifestBytes || ec)
            return std::nullopt;
        return ManifestPrefix(Platform::ReadFileBytes(file));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A saved-files folder that is missing, empty or cannot be opened counts as holding nothing.
bool HoldsSavedFiles(const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(dir / kSavedFilesFolder, ec);
    return !ec && it != std::filesystem::directory_iterator();
}

} // namespace

// Sorts the folders directly below root into loadable and damaged bundles. A root that is missing
// or cannot be opened sets ec before the first pass and gives an empty listing, not an error.
TBundleListing ReadBundleRoot(const std::filesystem::path& root, const TKnownBundle& known)
{
    TBundleListing listing;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // The link test is needed because is_directory follows links: a link to a folder would
        // otherwise be listed as a bundle, and PruneBundles works from this list.
        if (it->is_symlink(entryError) || !it->is_directory(entryError))
            continue;
        const std::filesystem::path dir = it->path();
        const std::string id = dir.filename().string();
        std::error_code manifestError;
        // symlink_status does not follow links, so a manifest that is a dangling link counts as
        // present. Loading it then fails and the folder is listed as damaged, not passed over.
        const bool hasManifest = std::filesystem::symlink_status(dir / kManifestName, manifestError).type()
            != std::filesystem::file_type::not_found;
        if (!hasManifest) {
            // A deletion cut off before its first record has saved nothing: no bundle.
            if (HoldsSavedFiles(dir))
                listing.Damaged.push_back({ dir, id, "manifest.json is missing", std::nullopt });
            continue;
        }
        try {
            TBundleInfo info;
            info.Dir = dir;
            info.Id = id;
            std::error_code same;
            // The caller's own manifest stands in for the one on disk for that folder. equivalent
            // compares the folders themselves, so a differently spelled path still matches; if it
            // fails, the manifest is loaded from disk.
            if (known.Manifest && !known.Dir.empty() && std::filesystem::equivalent(dir, known.Dir, same))
                info.Manifest = *known.Manifest;
            else
                info.Manifest = LoadManifest(dir);
            listing.Bundles.push_back(std::move(info));
        } catch (const Platform::EFileError& error) {
            listing.Damaged.push_back({ dir, id, error.Reason(), PrefixOfDamaged(dir) });
        } catch (const std::exception& error) {
            std::string reason = error.what();
            // The reason without the manifest's path, which the listing gives.
            const std::string path = (dir / kManifestName).string() + ": ";
            // Only a match at the very start is cut: "<dir>/manifest.json: not valid JSON" becomes
            // "not valid JSON", while a reason without the path stays as it is.
            if (reason.rfind(path, 0) == 0)
                reason.erase(0, path.size());
            listing.Damaged.push_back({ dir, id, reason, PrefixOfDamaged(dir) });
        }
    }
    // Directory iteration has no defined order. FindInterruptedBundle and PruneBundles rely on the
    // newest bundle being first.
    std::sort(listing.Bundles.begin(), listing.Bundles.end(), NewerFirst);
    std::sort(listing.Damaged.begin(), listing.Damaged.end(),
        [](const TDamagedBundle& a, const TDamagedBundle& b) { return a.Id > b.Id; });
    return listing;
}

std::vector<TBundleInfo> ListBundles(const std::filesystem::path& root)
{
    return ReadBundleRoot(root).Bundles;
}

// Resolves links and ".." in the part of each path that exists, so two spellings of one folder
// match.
bool SamePrefix(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, ec);
    std::error_code other;
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, other);
    // If either path cannot be resolved, both are compared as text; a resolved path set against an
    // unresolved one could differ for the same folder.
    if (ec || other)
        return a.lexically_normal() == b.lexically_normal();
    return left.lexically_normal() == right.lexically_normal();
}

TBundleListing ReadPrefixBundles(
    const std::filesystem::path& root, const std::filesystem::path& prefix, const TKnownBundle& known)
{
    TBundleListing all = ReadBundleRoot(root, known);
    TBundleListing mine;
    for (TBundleInfo& bundle : all.Bundles)
        if (SamePrefix(bundle.Manifest.Prefix, prefix))
            mine.Bundles.push_back(std::move(bundle));
    // A damaged bundle whose prefix is unknown is listed for every prefix, so that it does not
    // vanish from all the listings.
    for (TDamagedBundle& damaged : all.Damaged)
        if (!damaged.Prefix || SamePrefix(*damaged.Prefix, prefix))
            mine.Damaged.push_back(std::move(damaged));
    return mine;
}

// Returns the newest interrupted bundle, as the list is sorted that way. An older one is found
// only once the newer has left these two states. Damaged bundles are not considered.
std::optional<TBundleInfo> FindInterruptedBundle(
    const std::filesystem::path& root, const std::filesystem::path& prefix)
{
    for (TBundleInfo& info : ReadPrefixBundles(root, prefix).Bundles)
        if (info.Manifest.State == TBundleState::Started || info.Manifest.State == TBundleState::Restoring)
            return std::move(info);
    return std::nullopt;
}

// Changes only the state, by loading the manifest and writing it whole again; members this code
// does not know are lost in that. If loading throws, nothing is written.
void MarkBundle(const std::filesystem::path& bundleDir, TBundleState state)
{
    TBundleManifest manifest = LoadManifest(bundleDir);
    manifest.State = state;
    SaveManifest(bundleDir, manifest);
}

// Removes the prefix's older bundles beyond the newest ones counted by keep. With keep = 3 and
// five bundles, those at index 3 and 4 are looked at. One that is spared is not made up for by
// removing another, so more than keep may remain. Damaged bundles are not in this list and are
// left alone.
void PruneBundles(const std::filesystem::path& root, const std::filesystem::path& prefix,
    const std::filesystem::path& keepDir, std::size_t keep, const TBundleManifest* keepManifest)
{
    // Passing keepManifest on lets the kept bundle be sorted and judged by the state the caller
    // holds, even where its manifest on disk differs.
    const std::vector<TBundleInfo> bundles
        = ReadPrefixBundles(root, prefix, { keepDir, keepManifest }).Bundles;
    for (std::size_t i = keep; i < bundles.size(); ++i) {
        const TBundleInfo& bundle = bundles[i];
        // Started and restoring bundles are the ones FindInterruptedBundle looks for; removing one
        // would take away the saved copies needed to complete or undo its run.
        const TBundleState state = bundle.Manifest.State;
        // An unsettled bundle holds the value's lines a later start may still need.
        if (state == TBundleState::Started || state == TBundleState::Restoring
            || state == TBundleState::Unsettled)
            continue;
        std::error_code ec;
        if (!keepDir.empty() && std::filesystem::equivalent(bundle.Dir, keepDir, ec))
            continue;
        // A failed removal is not reported, and the loop goes on with the next bundle.
        std::filesystem::remove_all(bundle.Dir, ec);
    }
}

} // namespace Removal
