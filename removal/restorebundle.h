// SPDX-License-Identifier: MIT
#pragma once

// A restore bundle: one folder per deletion below the bundle root, holding manifest.json
// and the originals the deletion changed or removed (below files/). The manifest names
// the prefix, the item and the run's state, and one entry per change, each written before
// the change it covers is made.

#include "itemkind.h"

#include "fileops.h"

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
    std::string OriginalSha256; // rewrites and removed script files
    std::string WrittenSha256; // rewrites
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
// How many bundles are kept: older ones go when a deletion completes.
inline constexpr std::size_t kKeptBundles = 100;

// $XDG_DATA_HOME/zorvik/deleted, or ~/.local/share/zorvik/deleted when it is unset or not
// absolute.
std::filesystem::path DefaultBundleRoot();

// The bundle folder's name: <UTC time>-<furniture|gadget>-<block name, file-safe>.
std::string BundleFolderName(const TBundleManifest& manifest);

// Saves atomically (EFileError on failure); loads (EFileError, EBundleError).
void SaveManifest(const std::filesystem::path& bundleDir, const TBundleManifest& manifest);
TBundleManifest LoadManifest(const std::filesystem::path& bundleDir);

// SHA-256 in lower-case hex.
std::string Sha256Hex(std::string_view bytes);

struct TBundleInfo {
    std::filesystem::path Dir;
    std::string Id; // the folder's name
    TBundleManifest Manifest;
};

// Every bundle below root with a readable manifest, newest first. A missing root has none.
std::vector<TBundleInfo> ListBundles(const std::filesystem::path& root);

// The newest bundle of this prefix in state Started: a deletion that was cut off.
std::optional<TBundleInfo> FindInterruptedBundle(
    const std::filesystem::path& root, const std::filesystem::path& prefix);

// Sets a bundle's state and saves its manifest.
void MarkBundle(const std::filesystem::path& bundleDir, TBundleState state);

// Removes all but the newest keep bundles (folders with a manifest of ours) below root.
void PruneBundles(const std::filesystem::path& root, std::size_t keep = kKeptBundles);

} // namespace Removal
