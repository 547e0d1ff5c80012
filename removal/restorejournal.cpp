// SPDX-License-Identifier: MIT
#include "restorejournal.h"

#include "fileerror.h"
#include "registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace Removal {

namespace {

// Reads errno as it stands, so it has to run before another system call can overwrite the failure
// being reported.
std::string ErrnoText()
{
    return std::strerror(errno);
}

// An fsync on a folder makes the names inside it durable, which syncing a file alone does not
// promise. This is best effort: a folder that cannot be opened or synced is passed over silently.
void SyncFolder(const std::filesystem::path& dir)
{
    Platform::TUniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

} // namespace

std::string UtcNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below one second: 1,345 ms since the epoch gives 345.
    const auto millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
        utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

TRestoreJournal::TRestoreJournal(
    const Platform::TFileSystem& inner, const std::filesystem::path& root, TBundleManifest head)
    : TFileSystemDecorator(inner)
    , manifest_(std::move(head))
{
    // State and entries of the passed head are discarded. A start time already set is kept, and an
    // empty one must be filled here because the folder name is built from it.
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
    // mkdir both tests and claims a name, so two runs cannot share a folder. The names tried are
    // base, base-2, base-3 and so on. Any error but EEXIST ends the loop at once, and a clash at n
    // = 1001 gives up.
    for (int n = 1;; ++n) {
        dir_ = root / (n == 1 ? base : base + "-" + std::to_string(n));
        if (::mkdir(dir_.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST || n > 1000)
            throw Platform::EFileError(dir_.string(), ErrnoText());
    }
    const auto files = dir_ / kSavedFilesFolder;
    if (::mkdir(files.c_str(), 0700) != 0)
        throw Platform::EFileError(files.string(), ErrnoText());
    // Kept open for the journal's lifetime: saved copies are created, and removed files moved,
    // relative to this descriptor rather than by path.
    filesFd_ = Platform::TUniqueFd(::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!filesFd_.IsOpen())
        throw Platform::EFileError(files.string(), ErrnoText());
    Save();
    // The first sync covers the entries for the manifest and the files folder, the second the
    // bundle folder's own entry in root.
    SyncFolder(dir_);
    SyncFolder(root);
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
    const std::string shown = (dir_ / kSavedFilesFolder / name).string();
    Platform::TUniqueFd fd(
        ::openat(filesFd_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // O_EXCL above refuses an existing name, so no saved original is overwritten. The close is
    // checked too, since a write error may surface only there.
    if (!fd.IsOpen() || !Platform::WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || !fd.Close())
        throw Platform::EFileError(shown, ErrnoText());
    ::fsync(filesFd_.Get());
}

void TRestoreJournal::SaveHostLines(const std::filesystem::path& file, std::string_view displayName,
    const std::vector<std::string>& lines) const
{
    const std::string original = Platform::ReadFileBytes(file, displayName);
    TBundleEntry entry;
    entry.Kind = TBundleEntryKind::ScriptRewrite;
    entry.Role = Platform::TFileRole::Script;
    entry.WindowsPath = std::string(displayName);
    entry.HostPath = file;
    entry.Saved = NextSavedName(file);
    entry.OriginalSha256 = Sha256Hex(original);
    // Hashes the lines joined with CRLF, so it matches the rewritten file only while the inner
    // save joins them the same way.
    entry.WrittenSha256 = Sha256Hex(Platform::JoinLinesCrLf(lines));
    // The copy is on disk before the manifest names it, and the script is rewritten last. An
    // exception in either earlier step leaves the script untouched.
    WriteSaved(entry.Saved, original);
    manifest_.Entries.push_back(std::move(entry));
    Save();
    Inner().SaveHostLines(file, displayName, lines);
}

// Unlike a rewrite, the entry is saved before its file reaches the bundle, because the move itself
// delivers it. A run cut off in between leaves an entry without a saved file.
bool TRestoreJournal::RemoveFile(const Platform::TFileRemoval& file) const
{
    TBundleEntry entry;
    entry.Kind = TBundleEntryKind::FileRemoval;
    entry.Role = file.Role;
    entry.WindowsPath = file.DisplayName;
    entry.HostPath = file.HostPath;
    entry.Saved = NextSavedName(file.HostPath);
    if (file.Role == Platform::TFileRole::Script) {
        struct stat st { };
        // Links are not followed and only regular files are read; anything else keeps an empty
        // hash.
        if (::fstatat(file.DirFd, file.EntryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(st.st_mode)) {
            try {
                entry.OriginalSha256 = Sha256Hex(Platform::ReadFileBytesAt(file.DirFd, file.EntryName));
            } catch (const Platform::EFileError&) {
                // Read by the move below, or left where it is.
            }
        }
    }
    manifest_.Entries.push_back(std::move(entry));
    Save();
    if (Inner().MoveFileOut(file, filesFd_.Get(), manifest_.Entries.back().Saved))
        return true;
    // It stays where it was (read-only, gone meanwhile): nothing to put back. The next
    // save of the manifest drops the entry.
    manifest_.Entries.pop_back();
    return false;
}

Platform::TValueRemoval TRestoreJournal::DeleteRegistryValue(
    std::string_view key, std::string_view valueName) const
{
    const auto lines = Platform::ReadValueLines(Prefix(), key, valueName);
    // Without lines to save, no entry is made and the inner result is passed on.
    if (!lines)
        return Inner().DeleteRegistryValue(key, valueName);
    TBundleEntry entry;
    entry.Kind = TBundleEntryKind::RegistryValue;
    entry.Key = std::string(key);
    entry.ValueName = std::string(valueName);
    entry.Lines = *lines;
    manifest_.Entries.push_back(std::move(entry));
    Save();
    const Platform::TValueRemoval result = Inner().DeleteRegistryValue(key, valueName);
    // The entry just added is the last one, so popping it drops the right one. If the inner call
    // throws instead, the entry stays.
    if (result != Platform::TValueRemoval::Removed)
        manifest_.Entries.pop_back();
    return result;
}

} // namespace Removal
