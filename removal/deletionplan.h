// SPDX-License-Identifier: MIT
#pragma once

// The deletion plan: a dry run of the delete workflow's file and registry steps. The same
// ScanScripts, asset deletion and entry deletion run against a view of the prefix that
// records every change instead of making it; reads after a recorded change see it, so the
// plans of several items made in a row on one view are those of deleting them in that
// order.

#include "deleteworkflow.h"
#include "scriptscan.h"

#include "fileops.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Removal {

// A view of a file system that records the changes a deletion would make and makes none.
class TPlanRecorder final : public Platform::TFileSystemDecorator {
public:
    enum class TEventKind {
        ScriptSaved, // a script file rewritten: Before and After hold its lines
        FileRemoved, // a file (script, picture, surface) that would go: Before for scripts
        FileKept, // a removal the disk would refuse (read-only): the file stays
        ValueRemoved, // the registry value that would go
        ValueMissing, // no such value (or key, or hive): nothing would change
        PlannerRunning, // the registry step would find the planner running
    };

    struct TEvent {
        TEventKind Kind = TEventKind::FileRemoved;
        Platform::TFileRole Role = Platform::TFileRole::Picture;
        std::string DisplayName; // Windows path; for registry events the key
        std::filesystem::path HostPath;
        Platform::TTextLines Before; // a script's lines before the change, as read
        Platform::TTextLines After; // a rewritten script's new lines (TABs marked as saved)
        std::string ValueName; // registry events
        std::string ValueData; // the value's text, when it is text
    };

    explicit TPlanRecorder(const Platform::TFileSystem& inner)
        : TFileSystemDecorator(inner)
    {
    }

    const std::vector<TEvent>& Events() const { return events_; }
    // Hands over a recorded script's lines before and after its change (they can be the
    // size of the script), leaving the event without them.
    void TakeLines(std::size_t event, Platform::TTextLines& before, Platform::TTextLines& after)
    {
        before = std::move(events_[event].Before);
        after = std::move(events_[event].After);
    }

    std::string LoadHostBytes(const std::filesystem::path& file, std::string_view displayName) const override;
    void ReadHostBytes(const std::filesystem::path& file, std::string_view displayName, std::string& buffer,
        const std::function<bool(std::string_view)>& consume) const override;
    Platform::TTextLines LoadHostLines(
        const std::filesystem::path& file, std::string_view displayName) const override;
    void SaveHostLines(const std::filesystem::path& file, std::string_view displayName,
        const Platform::TTextLines& lines) const override;
    bool RemoveFile(const Platform::TFileRemoval& file) const override;
    bool MoveFileOut(const Platform::TFileRemoval& file, const Platform::TFolderHandle& target,
        const std::string& targetName) const override;
    Platform::TValueRemoval DeleteRegistryValue(
        std::string_view key, std::string_view valueName) const override;

private:
    struct TScriptState {
        bool Removed = false;
        Platform::TTextLines Lines; // when not removed: the recorded content
    };

    // The view's current lines of a script file (recorded, or the disk's), as read back.
    Platform::TTextLines CurrentLines(const std::filesystem::path& file, std::string_view displayName) const;
    // The lines of a file before its first recorded change: those the last reading of the
    // disk gave, when lines are spans of its bytes, without reading it again.
    // lines: those handed back for saving, when they are; else any held reading of the file.
    Platform::TTextLines LinesBefore(const std::filesystem::path& file, std::string_view displayName,
        const Platform::TTextLines* lines) const;

    // Recording is what the view is for: a const file system that records.
    mutable std::vector<TEvent> events_;
    mutable std::map<std::string, TScriptState> scripts_; // by host path
    mutable std::map<std::string, bool> removed_; // host paths of files recorded as gone
    mutable std::map<std::pair<std::string, std::string>, bool> values_; // key, name: lower case
    mutable Platform::TLastRead lastRead_; // the disk's lines, while the scan holds them
    // The spans of the last reading, as read: the lines before a change without splitting
    // the bytes again.
    mutable std::string lastFile_;
    mutable Platform::TTextLines lastLines_;
};

enum class TPlannedAssetKind { Texture, Preview, Surface };

struct TPlannedBlock {
    std::string HeaderName;
    std::int32_t FirstLine = 0; // 1-based, the header
    std::int32_t LastLine = 0; // 1-based, the end marker (the file's end when none)
};

struct TPlannedScript {
    enum class TAction { Rewrite, Delete } Action = TAction::Rewrite;
    std::string WindowsPath;
    std::filesystem::path HostPath;
    bool Refused = false; // a deletion the disk would refuse: the run stops with its message
    std::vector<TPlannedBlock> Blocks; // the item's blocks that go, with their lines before
    Platform::TTextLines OldLines; // as read
    Platform::TTextLines NewLines; // Rewrite only; Saved() gives each line as written
};

struct TPlannedFile {
    TPlannedAssetKind Kind = TPlannedAssetKind::Texture;
    std::string WindowsPath;
    std::filesystem::path HostPath;
    bool Refused = false; // read-only: the run passes over it and it stays
};

// A name of the lists that matches no file where the run looks for it.
struct TUnmatchedName {
    TPlannedAssetKind Kind = TPlannedAssetKind::Texture;
    std::string Name; // a preview's base name, without extension
    std::vector<std::string> Folders; // the Windows folders searched (JPG\ and BMP\ for a preview)
};

struct TPlannedEntry {
    std::string Key;
    std::string ValueName;
    std::string ValueData;
    Platform::TValueRemoval Result = Platform::TValueRemoval::NotThere;
};

struct TDeletionPlan {
    TDeleteRequest Request;
    TScanResult ScanResult = TScanResult::NoScriptDeleted;
    // The scan found a script file it could not delete: the run would show its message
    // and stop there, with nothing below deleted.
    bool StopsAfterScan = false;
    std::vector<TPlannedScript> Scripts;
    std::vector<TPlannedFile> Files;
    std::vector<TUnmatchedName> Unmatched;
    TPlannedEntry Entry; // empty Key when the run stops before the registry step

    int ScriptsChanged() const;
    int ScriptsDeleted() const;
    int FilesOf(TPlannedAssetKind kind) const; // files that would go (refused ones left out)
};

// The plan of deleting one item, as RunDeleteWorkflow's steps after the question would
// do it, on recorder (whose recorded changes stay for the next plan). A failure the scan
// raises (a script file that cannot be read, or one the real run could not rewrite)
// passes on, as in the real run.
// processMessages runs between the script files, as in the real run, so a window that
// plans before its question keeps repainting.
TDeletionPlan PlanDeletion(TPlanRecorder& recorder, const TDeleteRequest& request,
    const std::function<void()>& processMessages = {});

} // namespace Removal
