// SPDX-License-Identifier: MIT
#pragma once

// The restore journal: a layer over the file system through which a deletion makes its
// changes. Before each change it saves what the change takes away into the run's restore
// bundle (fsynced) and records it in the manifest (saved atomically); removed files are
// moved into the bundle rather than unlinked. A deletion cut off at any point leaves a
// bundle that restore can put back.

#include "restorebundle.h"

#include "entryops.h"
#include "fileops.h"
#include "folderhandle.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Removal {

// The checksum of a large reading, made on a thread of its own while the scan parses the
// reading, so that a rewrite of a huge script does not wait for it afterwards.
class TReadingChecksum final {
public:
    TReadingChecksum() = default;
    ~TReadingChecksum() { Wait(); }
    TReadingChecksum(const TReadingChecksum&) = delete;
    TReadingChecksum& operator=(const TReadingChecksum&) = delete;

    // Starts on bytes, after the one under way has ended; nothing starts when no thread
    // can be had.
    void Start(const std::shared_ptr<const std::string>& bytes);
    // The checksum of bytes when they are the bytes started last and it could be made;
    // nothing otherwise.
    std::optional<std::string> Of(const std::shared_ptr<const std::string>& bytes);

private:
    void Wait();

    std::thread thread_;
    std::weak_ptr<const std::string> bytes_; // keeps the bytes' identity, not the bytes
    std::string digest_;
};

class TRestoreJournal final : public Platform::TFileSystemDecorator {
public:
    // Makes the bundle folder below root (root created when missing) and saves the
    // manifest in state Started, before anything changes. EFileError when it cannot.
    TRestoreJournal(
        const Platform::TFileSystem& inner, const std::filesystem::path& root, TBundleManifest head);

    const std::filesystem::path& BundleDir() const { return dir_; }
    const TBundleManifest& Manifest() const { return manifest_; }

    // Records the run's end. EFileError when the manifest cannot be saved.
    void Finish(TBundleState state) const;

    Platform::TTextLines LoadHostLines(
        const std::filesystem::path& file, std::string_view displayName) const override;
    void SaveHostLines(const std::filesystem::path& file, std::string_view displayName,
        const Platform::TTextLines& lines) const override;
    bool RemoveFile(const Platform::TFileRemoval& file) const override;
    // Records every removal first, with one save of the manifest, then moves the files;
    // the entries of files that stayed are dropped with one more save.
    std::vector<bool> RemoveFiles(const std::vector<Platform::TFileRemoval>& files) const override;
    Platform::TValueRemoval DeleteRegistryValue(
        std::string_view key, std::string_view valueName) const override;

private:
    void Save() const;
    std::string NextSavedName(const std::filesystem::path& original) const;
    void WriteSaved(const std::string& name, std::string_view bytes) const;
    TBundleEntry RemovalEntry(const Platform::TFileRemoval& file) const;
    // Safe on several threads at once, for distinct entries.
    static void AddChecksum(const Platform::TFileRemoval& file, TBundleEntry& entry);

    std::filesystem::path dir_;
    Platform::TFolderHandle files_;
    mutable TBundleManifest manifest_;
    mutable unsigned counter_ = 0;
    mutable Platform::TLastRead lastRead_; // the script's bytes the scan holds
    mutable std::optional<Platform::TFileVersion> readVersion_; // the version they are of
    mutable TReadingChecksum readChecksum_; // their checksum, when they are large
};

// The current UTC time as ISO 8601 with milliseconds ("2026-12-22T07:31:12.345Z").
std::string UtcNow();

} // namespace Removal
