// SPDX-License-Identifier: MIT
#pragma once

#include "direnum.h"
#include "folderhandle.h"
#include "inputfile.h"
#include "textlines.h"
#include "wineprefix.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Host-path file operations.

// Deletes a file; false when it failed. A read-only file (EntryInfo's ReadOnly) is not
// deleted, as on Windows. A symbolic link is removed itself, never its target. The file
// is removed relative to its folder (links in the folder's path followed), by the same
// rule as TFileSystem::RemoveFile.
bool HostDeleteFile(const std::filesystem::path& file);

// Splits text into lines: a line ends at CR, at LF or at CR LF. No final line end needed;
// an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Replaces a file atomically: a temporary file in the same folder, written, flushed,
// given the old file's permissions and renamed over it. A link is followed, so the file it
// points to is replaced and the link stays. On any failure the old file stays whole and
// EFileError is raised. Before the first save into a folder, the temporary files that
// interrupted saves left there (".<name>.XXXXXX" of a script file, user.reg or the file
// saved; regular, ours, older than this process) are removed.
void AtomicWriteFile(
    const std::filesystem::path& file, std::string_view bytes, std::string_view displayName = {});
// The same, calling beforeReplace once the new bytes are flushed beside the file and just
// before they replace it (a journal keeps the old file then); what it throws leaves the
// old file whole and removes the temporary file.
void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName,
    const std::function<void()>& beforeReplace);

std::vector<std::string> LoadLinesFromHost(
    const std::filesystem::path& file, std::string_view displayName = {});
// CR LF after every line. A read-only file (no write bit for anyone) is not replaced:
// EFileError, the file unchanged.
// beforeReplace as for AtomicWriteFile.
void SaveLinesToHost(const std::filesystem::path& file, const TTextLines& lines,
    std::string_view displayName = {}, const std::function<void()>& beforeReplace = {});

// The bytes SaveLinesToHost writes for lines: CR LF after every line.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// What a file removal is about, so a layer over the file system can tell script files
// from pictures and surface files.
enum class TFileRole { Script, Picture, Surface };

// One file to remove: the entry EntryName in the open folder Folder (null: EntryName is
// a host path), with its host path and the name the user knows it by for messages and
// records. The entry is acted on relative to Folder, never through HostPath, so a folder
// swapped for a link after it was opened cannot redirect the removal.
struct TFileRemoval {
    const TFolderHandle* Folder = nullptr;
    std::string EntryName;
    std::filesystem::path HostPath;
    std::string DisplayName; // the Windows path (CP1252)
    TFileRole Role = TFileRole::Picture;
};

// The outcome of deleting one registry value.
enum class TValueRemoval {
    Removed,
    NotThere, // no hive, key or value, an ambiguous name or a hive we must not write
    HostRunning, // a wineserver runs for the prefix: nothing was written
};

// Windows-path file operations over a Wine prefix: what the program's logic calls.
// Paths are CP1252 Windows paths; a path that names nothing (relative, empty, unmapped
// drive) behaves like a missing file.
//
// Every read of a script file and every change a deletion makes to the prefix (script
// saves, file removals, the registry value) goes through the virtual members below, so a
// layer can stand between the removal engine and the disk: derive from
// TFileSystemDecorator and override what the layer changes (a restore journal saving
// each original first, a plan that only records, a fault injector in tests).
class TFileSystem {
public:
    explicit TFileSystem(TWinePrefix prefix);
    virtual ~TFileSystem() = default;
    TFileSystem(const TFileSystem&) = default;
    TFileSystem& operator=(const TFileSystem&) = default;

    const TWinePrefix& Prefix() const { return prefix_; }

    std::optional<std::filesystem::path> ToHostPath(std::string_view windowsPath) const
    {
        return prefix_.ToHostPath(windowsPath);
    }

    // A folder to walk or list: no link below the drive's root is followed on the way
    // (TWinePrefix::OpenFolder).
    TWinePrefix::TFolder OpenFolder(std::string_view windowsDir) const
    {
        return prefix_.OpenFolder(windowsDir);
    }

    // Enumerates windowsDir (ending with a backslash or not) with mask; the folder is
    // opened by OpenFolder, so a folder that is a link is not listed.
    TDirEnumeration Enumerate(std::string_view windowsDir, std::string_view mask) const;
    bool FileExists(std::string_view windowsPath) const;

    // Deletes the file windowsPath names, through RemoveFile.
    bool DeleteFile(std::string_view windowsPath) const;
    // Throw EFileError naming the Windows path.
    std::vector<std::string> LoadLines(std::string_view windowsPath) const;
    void SaveLines(std::string_view windowsPath, const std::vector<std::string>& lines) const;

    // A script file's bytes (ReadFileBytes); EFileError names displayName. The script scan
    // reads through this one, so a view that changes what LoadHostLines sees changes this
    // alike.
    virtual std::string LoadHostBytes(const std::filesystem::path& file, std::string_view displayName) const;
    // The bytes LoadHostBytes returns, handed to consume piece by piece until it returns
    // false (ReadFileBytesInPieces, through buffer, which the caller keeps across files), so
    // a scan can look through a file without holding it whole. A view that changes what
    // LoadHostBytes returns changes this alike. EFileError names displayName.
    virtual void ReadHostBytes(const std::filesystem::path& file, std::string_view displayName,
        std::string& buffer, const std::function<bool(std::string_view)>& consume) const;
    // A script file's lines, spans of its bytes as LoadHostBytes returns them; EFileError
    // names displayName.
    virtual TTextLines LoadHostLines(const std::filesystem::path& file, std::string_view displayName) const;
    // Replaces a script file (SaveLinesToHost, through ReplaceHostLines); EFileError names
    // displayName.
    virtual void SaveHostLines(
        const std::filesystem::path& file, std::string_view displayName, const TTextLines& lines) const;
    // SaveHostLines with beforeReplace called between the flushed write of the new file
    // beside the old one and the rename over it: a restore journal keeps the old file then
    // under a second name, with no copy of its bytes. A layer that changes or watches saves
    // and may stand under a journal overrides this one as well.
    virtual void ReplaceHostLines(const std::filesystem::path& file, std::string_view displayName,
        const TTextLines& lines, const std::function<void()>& beforeReplace) const;
    // Removes one file as HostDeleteFile does (a read-only file stays, a link goes itself);
    // false when it stays.
    virtual bool RemoveFile(const TFileRemoval& file) const;
    // RemoveFile for each of files, in order; the results in the same order. A layer that
    // records each removal ahead of it (a restore journal) records them all at once.
    // Layers that only change RemoveFile need not override it: the default calls this
    // object's RemoveFile for each file, and the decorator below does not forward it.
    virtual std::vector<bool> RemoveFiles(const std::vector<TFileRemoval>& files) const
    {
        std::vector<bool> removed;
        removed.reserve(files.size());
        for (const TFileRemoval& file : files)
            removed.push_back(RemoveFile(file));
        return removed;
    }
    // Removes one file from the prefix by moving it to targetName in the open folder
    // target, under the same rules as RemoveFile; mode and modification time are
    // kept. Across file systems the file is copied, flushed and then removed. False when
    // it stays where it was; EFileError when the copy cannot be made. The move is made
    // durable by SyncFolder(target), once for a run of moves.
    virtual bool MoveFileOut(
        const TFileRemoval& file, const TFolderHandle& target, const std::string& targetName) const;
    // Deletes a value of a key below HKEY_CURRENT_USER (TRegistry::DeleteValue).
    virtual TValueRemoval DeleteRegistryValue(std::string_view key, std::string_view valueName) const;
    // DeleteRegistryValue, handing the value's lines to keep before the hive changes
    // (TRegistry::DeleteValueOfKey with keep): a restore journal keeps them this way while
    // the hive is read only once.
    virtual TValueRemoval DeleteRegistryValueKeepingLines(std::string_view key, std::string_view valueName,
        const std::function<void(std::string_view lines)>& keep) const;

private:
    TWinePrefix prefix_;
};

// Forwards every virtual member to another file system, which must outlive it.
class TFileSystemDecorator : public TFileSystem {
public:
    explicit TFileSystemDecorator(const TFileSystem& inner)
        : TFileSystem(inner.Prefix())
        , inner_(&inner)
    {
    }

    const TFileSystem& Inner() const { return *inner_; }

    std::string LoadHostBytes(const std::filesystem::path& file, std::string_view displayName) const override
    {
        return inner_->LoadHostBytes(file, displayName);
    }
    void ReadHostBytes(const std::filesystem::path& file, std::string_view displayName, std::string& buffer,
        const std::function<bool(std::string_view)>& consume) const override
    {
        inner_->ReadHostBytes(file, displayName, buffer, consume);
    }
    TTextLines LoadHostLines(const std::filesystem::path& file, std::string_view displayName) const override
    {
        return inner_->LoadHostLines(file, displayName);
    }
    void SaveHostLines(const std::filesystem::path& file, std::string_view displayName,
        const TTextLines& lines) const override
    {
        inner_->SaveHostLines(file, displayName, lines);
    }
    void ReplaceHostLines(const std::filesystem::path& file, std::string_view displayName,
        const TTextLines& lines, const std::function<void()>& beforeReplace) const override
    {
        inner_->ReplaceHostLines(file, displayName, lines, beforeReplace);
    }
    bool RemoveFile(const TFileRemoval& file) const override { return inner_->RemoveFile(file); }
    bool MoveFileOut(
        const TFileRemoval& file, const TFolderHandle& target, const std::string& targetName) const override
    {
        return inner_->MoveFileOut(file, target, targetName);
    }
    TValueRemoval DeleteRegistryValue(std::string_view key, std::string_view valueName) const override
    {
        return inner_->DeleteRegistryValue(key, valueName);
    }
    // Through this layer's DeleteRegistryValue, so that a layer changing only that one
    // sees every deletion of a value.
    TValueRemoval DeleteRegistryValueKeepingLines(std::string_view key, std::string_view valueName,
        const std::function<void(std::string_view lines)>& keep) const override;

private:
    const TFileSystem* inner_;
};

} // namespace Platform
