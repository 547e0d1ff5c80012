// SPDX-License-Identifier: MIT
// The Windows side of the file operations. A removal opens the entry itself
// (FILE_FLAG_OPEN_REPARSE_POINT), judges it by that handle's attributes and deletes or
// renames through the same handle, so the file acted on is the file judged: an entry
// swapped meanwhile is not reached. Saves write a temporary file in the same folder,
// flush it and move it over the old one with MOVEFILE_WRITE_THROUGH.
#include "fileops.h"

#include "fileerror.h"
#include "hostpath.h"
#include "textutil.h"
#include "win32io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

namespace Platform {

using namespace Win32;

namespace {

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

std::string LastErrorText()
{
    return ErrnoText(ErrnoFromWin32(::GetLastError()));
}

// An entry opened for removal, and whether the rule lets it go: a folder never goes, a
// read-only file stays, a reparse point goes itself.
struct TRemovable {
    TUniqueHandle Handle;
    TOpenedEntry Entry;
    std::wstring Path;
    bool Allowed = false;
};

TRemovable OpenRemovable(const TFileRemoval& file)
{
    TRemovable removable;
    removable.Path = EntryPath(file.Folder, file.EntryName);
    removable.Handle = OpenEntry(removable.Path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    if (!removable.Handle.IsOpen())
        return removable;
    removable.Entry = Inspect(removable.Handle.Get(), removable.Path);
    const TEntryInfo info = InfoFromAttributes(removable.Entry.Attributes, removable.Entry.Size);
    removable.Allowed = removable.Entry.Known && info.Kind != TEntryKind::Directory && !info.ReadOnly;
    // The file removed is the one the folder's listing showed under that name: another
    // put there since is left alone.
    if (file.Folder) {
        const auto listed = ListedFileId(*file.Folder, WideFromUtf8(file.EntryName));
        // A file system without 64-bit file indexes (0 or all ones) cannot tell.
        const bool known = listed && *listed != 0 && *listed != ~std::uint64_t { 0 };
        if (known && *listed != removable.Entry.Identity.Index)
            removable.Allowed = false;
    }
    return removable;
}

bool DeleteOpened(HANDLE handle)
{
    // Its one member is named after a macro of windows.h: set it by position.
    FILE_DISPOSITION_INFO disposition { TRUE };
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Renames an opened entry to name in the folder target, never over an entry there. The
// new name is given as a full path with no root handle, the form both Windows and Wine
// take; the target folder is held open without delete sharing, so its path stays its own.
bool RenameOpened(HANDLE handle, const TFolderHandle& target, const std::string& name)
{
    const std::wstring path = EntryPath(&target, name);
    if (path.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (path.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return ::SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

bool WriteAllTo(HANDLE handle, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// The copy of a move across volumes: the same bytes (or the link itself), attributes and
// times, flushed before the original goes. It takes its name only once it is whole.
void CopyEntryTo(const TFileRemoval& file, const TRemovable& source, const TFolderHandle& target,
    const std::string& targetName)
{
    const std::string shown = DisplayName(file.HostPath, file.DisplayName);
    const std::wstring part = EntryPath(&target, targetName + ".part");
    const std::wstring finalPath = EntryPath(&target, targetName);
    if (part.empty() || finalPath.empty())
        throw EFileError(shown, ErrnoText(ENOENT));
    ::DeleteFileW(part.c_str());
    DWORD flags = COPY_FILE_FAIL_IF_EXISTS;
    if (source.Entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        flags |= COPY_FILE_COPY_SYMLINK;
    if (!::CopyFileExW(source.Path.c_str(), part.c_str(), nullptr, nullptr, nullptr, flags))
        throw EFileError(shown, LastErrorText());
    {
        TUniqueHandle copy(::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!copy.IsOpen() || !::FlushFileBuffers(copy.Get()) || !copy.Close()) {
            ::DeleteFileW(part.c_str());
            throw EFileError(shown, LastErrorText());
        }
    }
    if (!::MoveFileExW(part.c_str(), finalPath.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = LastErrorText();
        ::DeleteFileW(part.c_str());
        throw EFileError(shown, reason);
    }
}

// The file a path finally stands for: links followed, so a save replaces the target and
// keeps the link.
std::filesystem::path FinalTarget(const std::filesystem::path& file)
{
    const std::wstring path = LongPath(file);
    const TUniqueHandle itself = OpenEntry(path, FILE_READ_ATTRIBUTES);
    if (!itself.IsOpen() || (Inspect(itself.Get(), path).Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return file;
    const TUniqueHandle target = OpenEntry(path, FILE_READ_ATTRIBUTES, true);
    if (!target.IsOpen())
        return file;
    std::wstring final(32768, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(
        target.Get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= final.size())
        return file;
    final.resize(n);
    return std::filesystem::path(final);
}

bool IsTempChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

// The files a save writes: script files and the hive.
bool IsSavedFileName(std::wstring_view name, std::wstring_view targetName)
{
    if (name == targetName || name == L"user.reg")
        return true;
    if (name.size() <= 4)
        return false;
    const std::wstring_view end = name.substr(name.size() - 4);
    return end.size() == 4 && end[0] == L'.' && (end[1] | 0x20) == L'u' && (end[2] | 0x20) == L'n'
        && (end[3] | 0x20) == L'i';
}

// ".<name>.XXXXXX", as AtomicWriteFile names its temporary file, for a file a save writes.
bool IsSaveTempName(std::wstring_view entry, std::wstring_view targetName)
{
    constexpr std::size_t kSuffix = 7; // ".XXXXXX"
    if (entry.size() < 2 + kSuffix || entry.front() != L'.' || entry[entry.size() - kSuffix] != L'.')
        return false;
    for (const wchar_t c : entry.substr(entry.size() - kSuffix + 1))
        if (!IsTempChar(c))
            return false;
    return IsSavedFileName(entry.substr(1, entry.size() - 1 - kSuffix), targetName);
}

FILETIME ProcessStart()
{
    FILETIME creation {}, exit {}, kernel {}, user {};
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    return creation;
}

const FILETIME kProcessStart = ProcessStart();

// Removes the temporary files that interrupted saves left in dir: regular files named as
// AtomicWriteFile names them, last written before this process started. Once per folder
// and process.
void RemoveStaleSaveTemps(const std::filesystem::path& dir, const std::wstring& targetName)
{
    static std::mutex mutex;
    static std::set<std::tuple<std::uint64_t, std::uint64_t, std::wstring>> cleaned;
    const TFolderHandle folder = TFolderHandle::Open(dir);
    if (!folder.IsOpen())
        return;
    const TOpenedEntry self = Inspect(HandleOf(folder), {});
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert({ self.Identity.Volume, self.Identity.Index, dir.native() }).second)
            return;
    }
    std::vector<std::wstring> stale;
    TFound found;
    while (NextFound(folder, found)) {
        const DWORD kinds = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if (IsSaveTempName(found.Name, targetName) && (found.Attributes & kinds) == 0
            && ::CompareFileTime(&found.LastWrite, &kProcessStart) < 0)
            stale.emplace_back(found.Name);
    }
    for (const std::wstring& name : stale)
        ::DeleteFileW(EntryPath(&folder, Utf8FromWide(name)).c_str());
}

// Deletes the temporary file unless the save went through.
class TTempFileGuard final {
public:
    explicit TTempFileGuard(std::wstring path)
        : path_(std::move(path))
    {
    }
    ~TTempFileGuard()
    {
        if (!path_.empty())
            ::DeleteFileW(path_.c_str());
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;
    void Release() { path_.clear(); }

private:
    std::wstring path_;
};

// Six characters of the temporary file's name: different for every attempt.
std::wstring TempSuffix(unsigned attempt)
{
    static std::atomic<unsigned> counter { 0 };
    static const wchar_t kChars[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now {};
    ::QueryPerformanceCounter(&now);
    std::uint64_t value = static_cast<std::uint64_t>(now.QuadPart) * 6364136223846793005ull
        + (std::uint64_t { ::GetCurrentProcessId() } << 20) + ++counter + attempt;
    std::wstring suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += kChars[value % 62];
        value /= 62;
    }
    return suffix;
}

} // namespace

bool HostDeleteFile(const std::filesystem::path& file)
{
    if (!file.is_absolute() || !file.has_filename())
        return false;
    const TFolderHandle folder = TFolderHandle::Open(file.parent_path());
    if (!folder.IsOpen())
        return false;
    TFileRemoval removal;
    removal.Folder = &folder;
    removal.EntryName = Utf8FromPath(file.filename());
    removal.HostPath = file;
    const TRemovable removable = OpenRemovable(removal);
    return removable.Allowed && DeleteOpened(removable.Handle.Get());
}

void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName)
{
    AtomicWriteFile(file, bytes, displayName, {});
}

void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName,
    const std::function<void()>& beforeReplace)
{
    const std::string shown = DisplayName(file, displayName);
    if (!file.is_absolute())
        throw EFileError(shown, ErrnoText(ENOENT));
    const std::filesystem::path target = FinalTarget(file);
    const std::filesystem::path dir = target.parent_path();
    RemoveStaleSaveTemps(dir, target.filename().native());

    const std::wstring targetPath = LongPath(target);
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (const DWORD old = ::GetFileAttributesW(targetPath.c_str()); old != INVALID_FILE_ATTRIBUTES) {
        if (old & FILE_ATTRIBUTE_DIRECTORY)
            throw EFileError(shown, ErrnoText(EISDIR));
        // The new file keeps what the old one was (hidden, archive), but is written to.
        attributes = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        if (attributes == 0)
            attributes = FILE_ATTRIBUTE_NORMAL;
    }

    const std::wstring prefix = LongPath(dir / (L"." + target.filename().native() + L"."));
    std::wstring tempPath;
    TUniqueHandle temp;
    for (unsigned attempt = 0; attempt < 100 && !temp.IsOpen(); ++attempt) {
        tempPath = prefix + TempSuffix(attempt);
        temp = TUniqueHandle(
            ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
        if (!temp.IsOpen() && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!temp.IsOpen())
        throw EFileError(shown, LastErrorText());
    TTempFileGuard guard(tempPath);
    if (!WriteAllTo(temp.Get(), bytes) || !::FlushFileBuffers(temp.Get()) || !temp.Close())
        throw EFileError(shown, LastErrorText());
    if (beforeReplace)
        beforeReplace();
    if (!::MoveFileExW(
            tempPath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EFileError(shown, LastErrorText());
    guard.Release();
}

bool TFileSystem::RemoveFile(const TFileRemoval& file) const
{
    const TRemovable removable = OpenRemovable(file);
    return removable.Allowed && DeleteOpened(removable.Handle.Get());
}

bool TFileSystem::MoveFileOut(
    const TFileRemoval& file, const TFolderHandle& target, const std::string& targetName) const
{
    const TRemovable removable = OpenRemovable(file);
    if (!removable.Allowed || !target.IsOpen())
        return false;
    if (RenameOpened(removable.Handle.Get(), target, targetName))
        return true;
    if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
        return false;
    CopyEntryTo(file, removable, target, targetName);
    if (!DeleteOpened(removable.Handle.Get())) {
        ::DeleteFileW(EntryPath(&target, targetName).c_str());
        return false;
    }
    return true;
}

} // namespace Platform
