// SPDX-License-Identifier: MIT
#include "restorejournal.h"

#include "entryops.h"
#include "fewthreads.h"
#include "fileerror.h"
#include "folderhandle.h"
#include "registry.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace Removal {

namespace {

// The threads that read removed files for their checksums, the calling one included, and
// the files a thread must have at least.
constexpr unsigned kChecksumThreads = 4;
constexpr std::size_t kChecksumsPerThread = 256;
// A reading at least this large gets its checksum on a thread of its own while it is parsed.
constexpr std::size_t kBackgroundChecksumBytes = std::size_t { 16 } << 20;

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

} // namespace

std::string UtcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const auto day
        = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(std::chrono::seconds(seconds) - day.time_since_epoch());
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(millis));
    return text;
}

void TReadingChecksum::Start(const std::shared_ptr<const std::string>& bytes)
{
    Wait();
    bytes_ = bytes;
    try {
        thread_ = std::thread([this, held = bytes]() mutable noexcept {
            try {
                digest_ = Sha256Hex(*held);
            } catch (...) {
                digest_.clear(); // made on the calling thread then
            }
            held.reset(); // the bytes go when the scan drops them
        });
    } catch (const std::system_error&) {
        bytes_.reset();
    }
}

std::optional<std::string> TReadingChecksum::Of(const std::shared_ptr<const std::string>& bytes)
{
    // The weak pointer keeps its bytes' control block, so no other bytes can come to share it.
    if (!bytes || bytes_.owner_before(bytes) || bytes.owner_before(bytes_) || bytes_.expired())
        return std::nullopt;
    Wait();
    if (digest_.empty())
        return std::nullopt;
    return digest_;
}

void TReadingChecksum::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

TRestoreJournal::TRestoreJournal(
    const Platform::TFileSystem& inner, const std::filesystem::path& root, TBundleManifest head)
    : TFileSystemDecorator(inner)
    , manifest_(std::move(head))
{
    manifest_.State = TBundleState::Started;
    manifest_.Entries.clear();
    if (manifest_.StartTime.empty())
        manifest_.StartTime = UtcNow();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec)
        throw Platform::EFileError(root.string(), ec.message());
    // A second deletion within the same millisecond gets a folder of its own.
    const std::string base = BundleFolderName(manifest_);
    for (int n = 1;; ++n) {
        dir_ = root / (n == 1 ? base : base + "-" + std::to_string(n));
        int error = 0;
        if (Platform::CreateFolder(dir_, &error))
            break;
        if (error != EEXIST || n > 1000)
            throw Platform::EFileError(dir_.string(), ErrnoText(error));
    }
    int error = 0;
    const Platform::TFolderHandle bundle = Platform::TFolderHandle::Open(dir_, &error);
    if (!bundle.IsOpen() || !Platform::CreateFolder(dir_ / kSavedFilesFolder, &error))
        throw Platform::EFileError((dir_ / kSavedFilesFolder).string(), ErrnoText(error));
    files_ = bundle.OpenBelow(kSavedFilesFolder, &error);
    if (!files_.IsOpen())
        throw Platform::EFileError((dir_ / kSavedFilesFolder).string(), ErrnoText(error));
    Save();
    Platform::SyncFolder(bundle);
    Platform::SyncFolder(root);
}

void TRestoreJournal::Finish(TBundleState state) const
{
    manifest_.State = state;
    Save();
}

void TRestoreJournal::Save() const
{
    SaveManifest(dir_, manifest_);
}

// The counter is raised first, so the third call for "a.bmp" gives "0003-a.bmp". A number is used
// up even when the removal then fails.
std::string TRestoreJournal::NextSavedName(const std::filesystem::path& original) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%04u-", ++counter_);
    std::string name = original.filename().string();
    if (name.empty() || name == "." || name == "..")
        name = "file";
    // The number makes the name unique; the rest only helps a reader, and a name near the
    // file system's limit must not keep the file from being saved.
    if (name.size() > 120)
        name.resize(120);
    return number + name;
}

void TRestoreJournal::WriteSaved(const std::string& name, std::string_view bytes) const
{
    Platform::WriteNewFileAt(files_, name, bytes, (dir_ / kSavedFilesFolder / name).string());
}

Platform::TTextLines TRestoreJournal::LoadHostLines(
    const std::filesystem::path& file, std::string_view displayName) const
{
    // The file's version before and after the reading: the same when nothing wrote to it
    // meanwhile, so that the reading is that version's bytes.
    const std::optional<Platform::TFileVersion> before = Platform::FileVersionOf(file);
    Platform::TTextLines lines = Inner().LoadHostLines(file, displayName);
    lastRead_.Remember(file.string(), lines);
    if (lines.Bytes()->size() >= kBackgroundChecksumBytes)
        readChecksum_.Start(lines.Bytes());
    readVersion_.reset();
    if (before && Platform::FileVersionOf(file) == before)
        readVersion_ = before;
    return lines;
}

void TRestoreJournal::SaveHostLines(
    const std::filesystem::path& file, std::string_view displayName, const Platform::TTextLines& lines) const
{
    // The original is the reading the new lines were made from (the prefix is locked and
    // the planner checked), so a huge script is not read and held a second time.
    const std::shared_ptr<const std::string> read = lastRead_.Of(file.string(), lines);
    const std::string fresh = read ? std::string() : Platform::ReadFileBytes(file, displayName);
    const std::string& original = read ? *read : fresh;
    TBundleEntry entry;
    entry.Kind = TBundleEntryKind::ScriptRewrite;
    entry.Role = Platform::TFileRole::Script;
    entry.WindowsPath = std::string(displayName);
    entry.HostPath = file;
    entry.Saved = NextSavedName(file);
    entry.OriginalSha256 = readChecksum_.Of(read).value_or(std::string());
    if (entry.OriginalSha256.empty())
        entry.OriginalSha256 = Sha256Hex(original);
    entry.WrittenSha256 = Sha256Hex(lines.JoinCrLf());
    // The restore writes the original back as a new file: it gives it back its time and owner.
    if (const auto stamp = Platform::ReadFileStamp(file)) {
        entry.ModifiedNs = stamp->ModifiedNs;
        if (stamp->HasOwner) {
            entry.OwnerUid = stamp->OwnerUid;
            entry.OwnerGid = stamp->OwnerGid;
        }
    }
    // Once the new file is written beside the original, the original itself gets its name
    // in the bundle, so its bytes never move; the rename then gives the script's path the
    // new file, and the bundle's name is the original's only one: nothing that writes to
    // the script later reaches the bundle. Where no link can be made (another file system,
    // none on this one, a file with other names, a file changed since it was read) the
    // bundle gets a copy of the reading, as the save's first step.
    const std::optional<Platform::TFileVersion> version = read ? readVersion_ : std::nullopt;
    bool linked = false;
    bool recorded = false;
    try {
        Inner().ReplaceHostLines(file, displayName, lines, [&] {
            linked = version && Platform::LinkUnchangedFile(file, *version, files_, entry.Saved);
            if (!linked)
                WriteSaved(entry.Saved, original);
            Platform::SyncFolder(files_);
            manifest_.Entries.push_back(entry);
            recorded = true;
            Save();
        });
    } catch (...) {
        // The script was not replaced: the bundle must not keep a second name of it.
        if (linked) {
            bool dropped = !recorded;
            if (recorded) {
                manifest_.Entries.pop_back();
                try {
                    Save();
                    dropped = true;
                } catch (const std::exception&) {
                    // The saved manifest may name it: a restore finds the script in place.
                }
            }
            if (dropped)
                Platform::RemoveEntry(files_, entry.Saved);
        }
        throw;
    }
}

TBundleEntry TRestoreJournal::RemovalEntry(const Platform::TFileRemoval& file) const
{
    TBundleEntry entry;
    entry.Kind = TBundleEntryKind::FileRemoval;
    entry.Role = file.Role;
    entry.WindowsPath = file.DisplayName;
    entry.HostPath = file.HostPath;
    entry.Saved = NextSavedName(file.HostPath);
    return entry;
}

void TRestoreJournal::AddChecksum(const Platform::TFileRemoval& file, TBundleEntry& entry)
{
    // Every saved file carries its checksum, so that a restore puts back only what was
    // taken (a link, moved as itself, has none).
    if (Platform::EntryInfo(file.Folder, file.EntryName).Kind == Platform::TEntryKind::File) {
        try {
            entry.OriginalSha256
                = Sha256Hex(file.Folder ? Platform::ReadFileBytesAt(*file.Folder, file.EntryName)
                                        : Platform::ReadFileBytes(file.EntryName));
        } catch (const Platform::EFileError&) {
            // Read by the move below, or left where it is.
        }
    }
}

bool TRestoreJournal::RemoveFile(const Platform::TFileRemoval& file) const
{
    manifest_.Entries.push_back(RemovalEntry(file));
    AddChecksum(file, manifest_.Entries.back());
    Save();
    if (Inner().MoveFileOut(file, files_, manifest_.Entries.back().Saved)) {
        Platform::SyncFolder(files_);
        return true;
    }
    // It stays where it was (read-only, gone meanwhile): nothing to put back. The next
    // save of the manifest drops the entry.
    manifest_.Entries.pop_back();
    return false;
}

std::vector<bool> TRestoreJournal::RemoveFiles(const std::vector<Platform::TFileRemoval>& files) const
{
    // Recorded ahead all at once: an entry whose file was not moved yet when the run was
    // cut off is one restore passes over (the file is still in its place), so saving the
    // manifest once per file, which grows with every file, is not needed.
    const std::size_t first = manifest_.Entries.size();
    for (const Platform::TFileRemoval& file : files)
        manifest_.Entries.push_back(RemovalEntry(file));
    // Reading ten thousand small files for their checksums is mostly opening them: a few
    // threads share it.
    std::exception_ptr failure;
    std::mutex failureMutex;
    ForEachOnFewThreads(files.size(), kChecksumThreads, kChecksumsPerThread, [&](std::size_t k, std::size_t) {
        try {
            AddChecksum(files[k], manifest_.Entries[first + k]);
            return true;
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            failure = std::current_exception();
            return false;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    if (!files.empty())
        Save();
    std::vector<bool> removed;
    removed.reserve(files.size());
    for (std::size_t k = 0; k < files.size(); ++k)
        removed.push_back(Inner().MoveFileOut(files[k], files_, manifest_.Entries[first + k].Saved));
    // One flush of the bundle's folder makes every move of the run durable.
    if (!files.empty())
        Platform::SyncFolder(files_);
    // Entries of files that stayed have nothing to put back.
    std::size_t kept = first;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!removed[k])
            continue;
        if (kept != first + k)
            manifest_.Entries[kept] = std::move(manifest_.Entries[first + k]);
        ++kept;
    }
    if (kept != manifest_.Entries.size()) {
        manifest_.Entries.resize(kept);
        Save();
    }
    return removed;
}

Platform::TValueRemoval TRestoreJournal::DeleteRegistryValue(
    std::string_view key, std::string_view valueName) const
{
    // The value's lines are in the saved manifest before the hive changes; handed over
    // again after the hive changed meanwhile, they replace the ones recorded.
    bool recorded = false;
    const Platform::TValueRemoval result
        = Inner().DeleteRegistryValueKeepingLines(key, valueName, [&](std::string_view lines) {
              if (!recorded) {
                  TBundleEntry entry;
                  entry.Kind = TBundleEntryKind::RegistryValue;
                  entry.Key = std::string(key);
                  entry.ValueName = std::string(valueName);
                  manifest_.Entries.push_back(std::move(entry));
                  recorded = true;
              }
              manifest_.Entries.back().Lines = std::string(lines);
              Save();
          });
    if (recorded && result != Platform::TValueRemoval::Removed)
        manifest_.Entries.pop_back();
    return result;
}

} // namespace Removal
