// SPDX-License-Identifier: MIT
#pragma once

// A restore bundle: one folder per deletion below the bundle root, holding manifest.json
// and the originals the deletion changed or removed (below files/). The manifest names
// the prefix, the item and the run's state, and one entry per change, each written before
// the change it covers is made.

#include "itemkind.h"

#include "fileops.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Removal {

// A manifest that cannot be read or is not one of ours.
class EBundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TBundleState {
    Started, // the deletion is under way, or was cut off
    Complete, // it went through
    Failed, // a script file could not be deleted, a failure was raised, or the user let an
            // interrupted deletion stand
    Undone, // the run put back what it had changed (the planner started meanwhile)
    Restored, // put back later on request
    Restoring, // a restore is under way, or was cut off: completing it is offered
    Unsettled, // undone while the planner started: its server may write the registry back
               // without the value, so the next start without it puts the value back
};

const char* BundleStateName(TBundleState state);

enum class TBundleEntryKind {
    ScriptRewrite, // a script file saved without the item's block
    FileRemoval, // a script file, picture or surface file moved into the bundle
    RegistryValue, // the item's value cut from user.reg
};

struct TBundleEntry {
    TBundleEntryKind Kind = TBundleEntryKind::FileRemoval;
    Platform::TFileRole Role = Platform::TFileRole::Picture;
    std::string WindowsPath; // CP1252
    std::filesystem::path HostPath;
    std::string Saved; // the original's name below files/
    std::string OriginalSha256; // every saved file (bundles of older versions: scripts only)
    std::string WrittenSha256; // rewrites
    // A rewritten script's modification time (nanoseconds since 1970) and owner before the
    // deletion; absent in bundles of older versions.
    std::optional<std::int64_t> ModifiedNs;
    std::optional<std::uint32_t> OwnerUid;
    std::optional<std::uint32_t> OwnerGid;
    std::string Key; // registry: the key below HKEY_CURRENT_USER (CP1252)
    std::string ValueName; // registry (CP1252)
    std::string Lines; // registry: the value's exact lines in user.reg
};

struct TBundleManifest {
    std::filesystem::path Prefix;
    TItemKind Kind = TItemKind::Furniture;
    std::string ValueName; // CP1252, as the other strings
    std::string DisplayText;
    std::string BlockName;
    std::string StartTime; // UTC, ISO 8601
    TBundleState State = TBundleState::Started;
    std::vector<TBundleEntry> Entries;
};

inline constexpr const char* kManifestName = "manifest.json";
inline constexpr const char* kSavedFilesFolder = "files";
// How many bundles of one prefix are kept: older ones go when a deletion completes.
inline constexpr std::size_t kKeptBundles = 100;
// A manifest larger than this is damaged and never read.
inline constexpr std::uint64_t kMaxManifestBytes = 16u << 20;

// deleted/ in Zorvik's own data folder: $XDG_DATA_HOME/zorvik/deleted (unset or not
// absolute: ~/.local/share/zorvik/deleted) on Linux, %LOCALAPPDATA%\Zorvik\deleted on
// Windows.
std::filesystem::path DefaultBundleRoot();

// The bundle folder's name: <UTC time>-<furniture|gadget>-<block name, file-safe>.
std::string BundleFolderName(const TBundleManifest& manifest);

// Saves atomically (EFileError on failure); loads (EFileError, EBundleError; a manifest
// over kMaxManifestBytes is an EBundleError, not read).
void SaveManifest(const std::filesystem::path& bundleDir, const TBundleManifest& manifest);
TBundleManifest LoadManifest(const std::filesystem::path& bundleDir);

// SHA-256 in lower-case hex.
std::string Sha256Hex(std::string_view bytes);

struct TBundleInfo {
    std::filesystem::path Dir;
    std::string Id; // the folder's name
    TBundleManifest Manifest;
};

// A folder below the root that holds a manifest (or saved files) but cannot be read as a
// bundle: listed with the reason, never left out silently and never pruned.
struct TDamagedBundle {
    std::filesystem::path Dir;
    std::string Id;
    std::string Reason;
    // The prefix the manifest names, when that much of it could be read.
    std::optional<std::filesystem::path> Prefix;
};

struct TBundleListing {
    std::vector<TBundleInfo> Bundles; // newest first (start time, then folder name)
    std::vector<TDamagedBundle> Damaged; // by folder name, newest first
};

// A bundle whose manifest the caller holds as it was just saved: read from there, not from
// its file again.
struct TKnownBundle {
    std::filesystem::path Dir;
    const TBundleManifest* Manifest = nullptr;
};

// Every folder below root: the readable bundles and the damaged ones. A missing root has
// none; a folder without a manifest and without saved files is no bundle.
TBundleListing ReadBundleRoot(const std::filesystem::path& root, const TKnownBundle& known = {});

// The readable bundles below root, newest first by the manifests' start times.
std::vector<TBundleInfo> ListBundles(const std::filesystem::path& root);

// Whether two paths name the same prefix folder (links and ".." resolved).
bool SamePrefix(const std::filesystem::path& a, const std::filesystem::path& b);

// ReadBundleRoot for one prefix: its bundles, and the damaged ones that name it or whose
// prefix cannot be told.
TBundleListing ReadPrefixBundles(
    const std::filesystem::path& root, const std::filesystem::path& prefix, const TKnownBundle& known = {});

// The newest bundle of this prefix in state Started (a deletion that was cut off) or
// Restoring (a restore that was cut off); its state says which.
std::optional<TBundleInfo> FindInterruptedBundle(
    const std::filesystem::path& root, const std::filesystem::path& prefix);

// Sets a bundle's state and saves its manifest.
void MarkBundle(const std::filesystem::path& bundleDir, TBundleState state);

// Removes the bundles of prefix beyond the newest keep (by the manifests' start times),
// except those Started or Restoring (they may hold the only copy of a file) and the one
// just written (keepDir, whose manifest keepManifest may give as saved). Bundles of other
// prefixes and damaged ones are left alone.
void PruneBundles(const std::filesystem::path& root, const std::filesystem::path& prefix,
    const std::filesystem::path& keepDir, std::size_t keep = kKeptBundles,
    const TBundleManifest* keepManifest = nullptr);

} // namespace Removal
