// SPDX-License-Identifier: MIT
#include "restore.h"

#include "fileerror.h"
#include "fileops.h"
#include "folderhandle.h"
#include "registry.h"
#include "textutil.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace Removal {

namespace {

enum class TAction { Nothing, PutBack };

bool EntryExists(const std::filesystem::path& path)
{
    return Platform::PathInfo(path).Exists();
}

// The bytes of a file, or the text of a link, as the entry itself (links not followed).
std::optional<std::string> EntryBytes(const std::filesystem::path& path)
{
    const Platform::TEntryInfo info = Platform::PathInfo(path);
    if (!info.Exists())
        return std::nullopt;
    if (info.Kind == Platform::TEntryKind::Link) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(path, ec);
        if (ec)
            return std::nullopt;
        return "link:" + target.string();
    }
    if (info.Kind != Platform::TEntryKind::File)
        return std::nullopt;
    try {
        return Platform::ReadFileBytes(path);
    } catch (const Platform::EFileError&) {
        return std::nullopt;
    }
}

// Conflicts name paths in CP1252, as every text the program shows.
std::string HostShown(const std::filesystem::path& path)
{
    return Platform::Utf8ToCp1252(path.string());
}

std::string Shown(const TBundleEntry& entry)
{
    return entry.WindowsPath.empty() ? HostShown(entry.HostPath) : entry.WindowsPath;
}

// Opens a file's folder below the prefix without following a link below the drive: the
// prefix's own links (dosdevices/c: and the path to the prefix) are followed, a folder of
// the planner's trees that became a link since the deletion is refused, so nothing is put
// back outside them.
Platform::TFolderHandle OpenFolderInPrefix(
    const std::filesystem::path& prefixRoot, const std::filesystem::path& folder)
{
    return Platform::TWinePrefix(prefixRoot).OpenHostFolder(folder);
}

TAction CheckRewrite(const TBundleManifest& manifest, const TBundleEntry& entry,
    const std::filesystem::path& saved, std::vector<TRestoreConflict>& conflicts)
{
    if (!OpenFolderInPrefix(manifest.Prefix, entry.HostPath.parent_path()).IsOpen()) {
        conflicts.push_back({ Shown(entry), "its folder is gone or is a link now" });
        return TAction::Nothing;
    }
    const auto original = EntryBytes(saved);
    if (!original || Sha256Hex(*original) != entry.OriginalSha256) {
        conflicts.push_back({ HostShown(saved), "the saved original is missing or damaged" });
        return TAction::Nothing;
    }
    std::string current;
    try {
        current = Platform::ReadFileBytes(entry.HostPath);
    } catch (const Platform::EFileError& error) {
        conflicts.push_back({ Shown(entry), "cannot be read now: " + error.Reason() });
        return TAction::Nothing;
    }
    const std::string sha = Sha256Hex(current);
    if (sha == entry.OriginalSha256)
        return TAction::Nothing; // cut off before the save: it never changed
    if (sha != entry.WrittenSha256) {
        conflicts.push_back({ Shown(entry), "changed since the deletion" });
        return TAction::Nothing;
    }
    return TAction::PutBack;
}

TAction CheckRemoval(const TBundleManifest& manifest, const TBundleEntry& entry,
    const std::filesystem::path& saved, std::vector<TRestoreConflict>& conflicts)
{
    if (!OpenFolderInPrefix(manifest.Prefix, entry.HostPath.parent_path()).IsOpen()) {
        conflicts.push_back({ Shown(entry), "its folder is gone or is a link now" });
        return TAction::Nothing;
    }
    const bool savedThere = EntryExists(saved);
    const bool placeTaken = EntryExists(entry.HostPath);
    if (!savedThere) {
        // Cut off before the move: the file is still where it was.
        if (placeTaken)
            return TAction::Nothing;
        conflicts.push_back({ Shown(entry), "the saved file is missing from the bundle" });
        return TAction::Nothing;
    }
    if (placeTaken) {
        const auto now = EntryBytes(entry.HostPath);
        const auto kept = EntryBytes(saved);
        if (now && kept && *now == *kept)
            return TAction::Nothing;
        conflicts.push_back({ Shown(entry), "another file is at its place now" });
        return TAction::Nothing;
    }
    return TAction::PutBack;
}

TAction CheckValue(
    const TBundleManifest& manifest, const TBundleEntry& entry, std::vector<TRestoreConflict>& conflicts)
{
    const std::string shown = "HKEY_CURRENT_USER\\" + entry.Key + "\\" + entry.ValueName;
    const Platform::TWinePrefix prefix(manifest.Prefix);
    if (!Platform::HostFileExists(prefix.UserHive(), Platform::TExistence::Entry)) {
        conflicts.push_back({ HostShown(prefix.UserHive()), "the registry file is gone" });
        return TAction::Nothing;
    }
    std::optional<std::string> current;
    try {
        current = Platform::CurrentLinesOfValue(prefix, entry.Key, entry.Lines);
    } catch (const Platform::EFileError& error) {
        conflicts.push_back({ HostShown(prefix.UserHive()), error.Reason() });
        return TAction::Nothing;
    }
    if (!current)
        return TAction::PutBack;
    if (*current == entry.Lines)
        return TAction::Nothing;
    conflicts.push_back({ shown, "the value has other data now" });
    return TAction::Nothing;
}

void PutBackRewrite(const TBundleEntry& entry, const std::filesystem::path& saved)
{
    Platform::AtomicWriteFile(entry.HostPath, Platform::ReadFileBytes(saved), entry.WindowsPath);
}

void PutBackFile(
    const TBundleManifest& manifest, const TBundleEntry& entry, const std::filesystem::path& bundleDir)
{
    const Platform::TFolderHandle target = OpenFolderInPrefix(manifest.Prefix, entry.HostPath.parent_path());
    int openError = ENOENT;
    const Platform::TFolderHandle files
        = Platform::TFolderHandle::Open(bundleDir, &openError).OpenBelow(kSavedFilesFolder, &openError);
    if (!target.IsOpen() || !files.IsOpen())
        throw Platform::EFileError(Shown(entry), std::strerror(target.IsOpen() ? openError : ENOENT));
    Platform::TFileRemoval move;
    move.Folder = &files;
    move.EntryName = entry.Saved;
    move.HostPath = bundleDir / kSavedFilesFolder / entry.Saved;
    move.DisplayName = move.HostPath.string();
    move.Role = entry.Role;
    // The checks found the place free, but a file may have been made there since: it is
    // never replaced. Across file systems the file is first copied into its folder under a
    // name of its own, then renamed to its name the same way; a taken name then leaves it
    // under that name, and the error says where.
    const std::string name = entry.HostPath.filename().string();
    const auto placeBack = [&](const Platform::TFolderHandle& fromDir, const std::string& from) {
        return Platform::MoveEntryNoReplace(fromDir, from, target, name);
    };
    const auto failure = [&](int error, const std::filesystem::path& kept) {
        const std::string reason = error == EEXIST ? "another file took its place" : std::strerror(error);
        return Platform::EFileError(Shown(entry), reason + "; the original is kept as " + kept.string());
    };
    int error = placeBack(files, entry.Saved);
    if (error == EXDEV) {
        const std::string staged = ".zorvik-restore-" + entry.Saved;
        const Platform::TFileSystem disk { Platform::TWinePrefix("/") };
        if (!disk.MoveFileOut(move, target, staged))
            throw Platform::EFileError(Shown(entry), "cannot be moved back from " + move.HostPath.string());
        if ((error = placeBack(target, staged)) != 0)
            throw failure(error, entry.HostPath.parent_path() / staged);
    } else if (error != 0) {
        throw failure(error, move.HostPath);
    }
    Platform::SyncFolder(target);
}

} // namespace

TRestoreResult RestoreBundle(
    const std::filesystem::path& bundleDir, TRestoreMode mode, const Platform::TServerLocations& locations)
{
    TBundleManifest manifest = LoadManifest(bundleDir);
    TRestoreResult result;
    const Platform::TWinePrefix prefix(manifest.Prefix);
    if (mode == TRestoreMode::Restore && Platform::WineServerRunning(prefix, locations))
        result.Conflicts.push_back({ HostShown(manifest.Prefix), "Wine is running for this prefix" });

    std::vector<TAction> actions;
    for (const TBundleEntry& entry : manifest.Entries) {
        const auto saved = bundleDir / kSavedFilesFolder / entry.Saved;
        switch (entry.Kind) {
        case TBundleEntryKind::ScriptRewrite:
            actions.push_back(CheckRewrite(manifest, entry, saved, result.Conflicts));
            break;
        case TBundleEntryKind::FileRemoval:
            actions.push_back(CheckRemoval(manifest, entry, saved, result.Conflicts));
            break;
        case TBundleEntryKind::RegistryValue:
            // The run's undo leaves the registry alone: its step found the planner running
            // and changed nothing, and Wine would overwrite any change.
            actions.push_back(mode == TRestoreMode::UndoRun ? TAction::Nothing
                                                            : CheckValue(manifest, entry, result.Conflicts));
            break;
        }
    }
    if (!result.Conflicts.empty())
        return result;

    for (std::size_t i = manifest.Entries.size(); i-- > 0;) {
        if (actions[i] != TAction::PutBack)
            continue;
        const TBundleEntry& entry = manifest.Entries[i];
        switch (entry.Kind) {
        case TBundleEntryKind::ScriptRewrite:
            PutBackRewrite(entry, bundleDir / kSavedFilesFolder / entry.Saved);
            break;
        case TBundleEntryKind::FileRemoval:
            PutBackFile(manifest, entry, bundleDir);
            break;
        case TBundleEntryKind::RegistryValue:
            Platform::InsertValueLines(prefix, entry.Key, entry.Lines, locations);
            break;
        }
    }
    manifest.State = mode == TRestoreMode::Restore ? TBundleState::Restored : TBundleState::Undone;
    SaveManifest(bundleDir, manifest);
    result.Restored = true;
    return result;
}

std::string DescribeConflicts(const std::vector<TRestoreConflict>& conflicts)
{
    std::string text;
    for (const TRestoreConflict& conflict : conflicts) {
        if (!text.empty())
            text += '\n';
        text += conflict.Path + ": " + conflict.Reason;
    }
    return text;
}

} // namespace Removal
