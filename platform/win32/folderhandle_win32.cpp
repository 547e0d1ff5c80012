// SPDX-License-Identifier: MIT
// The Windows side of the folder handle: a directory handle that keeps its folder (and
// every folder above it) from being renamed or removed while it is held, and the wide
// path its entries are named through; entries are opened with FILE_FLAG_OPEN_REPARSE_POINT
// and judged by the attributes of the handle, so a reparse point is never followed into.
#include "folderhandle.h"

#include "fileerror.h"
#include "hostpath.h"
#include "textutil.h"
#include "win32io.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>

namespace Platform {

namespace Win32 {

namespace {

std::atomic<const TAttributeSource*> attributeSource { nullptr };

// The state of one listing, kept in the folder handle.
struct TListing {
    HANDLE Find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW First {};
    bool HasFirst = false;
    bool Ended = false;

    ~TListing()
    {
        if (Find != INVALID_HANDLE_VALUE)
            ::FindClose(Find);
    }
};

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Others may read and write in the folder, but not rename or remove it (nor, on NTFS, a
// folder above it) while it is held.
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool IsDots(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

} // namespace

bool IsPlainName(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name)
        if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c))
            return false;
    return true;
}

std::wstring LongPath(const std::filesystem::path& path)
{
    std::wstring text = path.native();
    for (wchar_t& c : text)
        if (c == L'/')
            c = L'\\';
    if (text.rfind(L"\\\\?\\", 0) == 0)
        return text;
    if (text.size() >= 3 && text[1] == L':' && text[2] == L'\\')
        return L"\\\\?\\" + text;
    if (text.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + text.substr(2);
    return text;
}

std::wstring EntryPath(const TFolderHandle* folder, const std::string& utf8Name)
{
    if (!folder)
        return LongPath(PathFromUtf8(utf8Name));
    const std::wstring name = WideFromUtf8(utf8Name);
    if (!IsPlainName(name))
        return {};
    std::wstring path = LongPath(folder->HostPath());
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + name;
}

int ErrnoFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

TUniqueHandle::TUniqueHandle(TUniqueHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE))
{
}

TUniqueHandle& TUniqueHandle::operator=(TUniqueHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
}

HANDLE TUniqueHandle::Release()
{
    return std::exchange(handle_, INVALID_HANDLE_VALUE);
}

bool TUniqueHandle::Close()
{
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    return handle == INVALID_HANDLE_VALUE || handle == nullptr || ::CloseHandle(handle) != 0;
}

const TAttributeSource* SetAttributeSource(const TAttributeSource* source)
{
    return attributeSource.exchange(source);
}

bool AttributeSourceInstalled()
{
    return attributeSource.load() != nullptr;
}

DWORD ReportedAttributes(const std::wstring& path, DWORD reported)
{
    const TAttributeSource* source = attributeSource.load();
    return source ? source->Attributes(path, reported) : reported;
}

TOpenedEntry Inspect(HANDLE handle, const std::wstring& path)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(handle, &info))
        return {};
    TOpenedEntry entry;
    entry.Known = true;
    entry.Attributes = ReportedAttributes(path, info.dwFileAttributes);
    entry.Identity.Volume = info.dwVolumeSerialNumber;
    entry.Identity.Index = (std::uint64_t { info.nFileIndexHigh } << 32) | info.nFileIndexLow;
    entry.Size = (std::uint64_t { info.nFileSizeHigh } << 32) | info.nFileSizeLow;
    // A device (NUL, CON) answers too; it is no file.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        entry.Attributes |= FILE_ATTRIBUTE_DEVICE;
    return entry;
}

TEntryInfo InfoFromAttributes(DWORD attributes, std::uint64_t size)
{
    TEntryInfo info;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info.Kind = TEntryKind::Link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        info.Kind = TEntryKind::Directory;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        info.Kind = TEntryKind::Other;
    else
        info.Kind = TEntryKind::File;
    info.ReadOnly = info.Kind != TEntryKind::Link && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.Size = info.Kind == TEntryKind::File ? size : 0;
    return info;
}

TUniqueHandle OpenEntry(const std::wstring& path, DWORD access, bool followLinks)
{
    if (path.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return TUniqueHandle(::CreateFileW(path.c_str(), access,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr));
}

bool StartListing(const TFolderHandle& folder)
{
    if (!folder.IsOpen()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (folder.Listing())
        return true;
    auto fresh = std::make_unique<TListing>();
    std::wstring pattern = LongPath(folder.HostPath());
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    fresh->Find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fresh->First, FindExSearchNameMatch,
        nullptr, FIND_FIRST_EX_LARGE_FETCH);
    fresh->HasFirst = fresh->Find != INVALID_HANDLE_VALUE;
    fresh->Ended = !fresh->HasFirst;
    // A drive's root has no "." and "..": empty, it has no entry at all.
    if (!fresh->HasFirst && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    folder.SetListing(fresh.release());
    return true;
}

bool NextFound(const TFolderHandle& folder, WIN32_FIND_DATAW& found)
{
    if (!StartListing(folder))
        return false;
    auto* listing = static_cast<TListing*>(folder.Listing());
    for (;;) {
        if (listing->Ended)
            return false;
        if (listing->HasFirst) {
            found = listing->First;
            listing->HasFirst = false;
        } else if (!::FindNextFileW(listing->Find, &found)) {
            listing->Ended = true;
            return false;
        }
        if (!IsDots(found.cFileName))
            return true;
    }
}

void RestartListing(const TFolderHandle& folder)
{
    delete static_cast<TListing*>(folder.Listing());
    folder.SetListing(nullptr);
}

void CloseListing(void* listing)
{
    delete static_cast<TListing*>(listing);
}

} // namespace Win32

using namespace Win32;

namespace {

void CloseNative(std::intptr_t native, void* listing)
{
    CloseListing(listing);
    if (native != TFolderHandle::kClosed)
        ::CloseHandle(reinterpret_cast<HANDLE>(native));
}

void SetError(int* error, int value)
{
    if (error)
        *error = value;
}

TFolderHandle OpenFolderAt(const std::wstring& path, std::filesystem::path hostPath, bool below, int* error)
{
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (below ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    TUniqueHandle handle(path.empty() ? INVALID_HANDLE_VALUE
                                      : ::CreateFileW(path.c_str(), kFolderAccess, kFolderShare, nullptr,
                                          OPEN_EXISTING, flags, nullptr));
    if (!handle.IsOpen()) {
        SetError(error, path.empty() ? ENOENT : ErrnoFromWin32(::GetLastError()));
        return {};
    }
    const TOpenedEntry entry = Inspect(handle.Get(), path);
    // Below a root, a reparse point or a file where a folder should be names nothing.
    if (!entry.Known || (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        || (below && (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        SetError(error, ENOENT);
        return {};
    }
    SetError(error, 0);
    return TFolderHandle::Adopt(reinterpret_cast<std::intptr_t>(handle.Release()), std::move(hostPath));
}

} // namespace

TFolderHandle::~TFolderHandle()
{
    CloseNative(native_, listing_);
}

TFolderHandle::TFolderHandle(TFolderHandle&& other) noexcept
    : native_(std::exchange(other.native_, kClosed))
    , path_(std::move(other.path_))
    , listing_(std::exchange(other.listing_, nullptr))
{
}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept
{
    if (this != &other) {
        CloseNative(native_, listing_);
        native_ = std::exchange(other.native_, kClosed);
        path_ = std::move(other.path_);
        listing_ = std::exchange(other.listing_, nullptr);
    }
    return *this;
}

void TFolderHandle::Close()
{
    CloseNative(std::exchange(native_, kClosed), std::exchange(listing_, nullptr));
}

TFolderHandle TFolderHandle::Adopt(std::intptr_t native, std::filesystem::path hostPath)
{
    TFolderHandle folder;
    folder.native_ = native == 0 ? kClosed : native;
    folder.path_ = std::move(hostPath);
    return folder;
}

TFolderHandle TFolderHandle::Open(const std::filesystem::path& hostDir, int* error)
{
    return OpenFolderAt(hostDir.is_absolute() ? LongPath(hostDir) : std::wstring(), hostDir, false, error);
}

TFolderHandle TFolderHandle::OpenBelow(const std::string& diskName, int* error) const
{
    if (!IsOpen()) {
        SetError(error, ENOENT);
        return {};
    }
    return OpenFolderAt(EntryPath(this, diskName), JoinHostPath(path_, diskName), true, error);
}

bool TFolderHandle::SameFolder(const TFolderHandle& other) const
{
    if (!IsOpen() || !other.IsOpen())
        return false;
    const TOpenedEntry a = Inspect(HandleOf(*this), {});
    const TOpenedEntry b = Inspect(HandleOf(other), {});
    return a.Known && b.Known && a.Identity == b.Identity;
}

TEntryInfo EntryInfo(const TFolderHandle* folder, const std::string& diskName, bool followLinks)
{
    const std::wstring path = EntryPath(folder, diskName);
    const TUniqueHandle handle = OpenEntry(path, FILE_READ_ATTRIBUTES, followLinks);
    if (!handle.IsOpen())
        return {};
    const TOpenedEntry entry = Inspect(handle.Get(), path);
    if (!entry.Known)
        return {};
    return InfoFromAttributes(entry.Attributes, entry.Size);
}

std::optional<TFileIdentity> IdentityOf(const std::filesystem::path& hostPath)
{
    const std::wstring path = LongPath(hostPath);
    const TUniqueHandle handle = OpenEntry(path, FILE_READ_ATTRIBUTES, true);
    if (!handle.IsOpen())
        return std::nullopt;
    const TOpenedEntry entry = Inspect(handle.Get(), path);
    if (!entry.Known)
        return std::nullopt;
    return entry.Identity;
}

std::vector<std::string> ListFolder(const TFolderHandle& folder, std::size_t maxEntries)
{
    std::vector<std::string> names;
    RestartListing(folder);
    WIN32_FIND_DATAW found {};
    while (names.size() < maxEntries && NextFound(folder, found))
        names.push_back(Utf8FromWide(found.cFileName));
    RestartListing(folder);
    return names;
}

bool CreateFolder(const std::filesystem::path& hostDir, int* error)
{
    // The new folder inherits its parent's access rules: below the user's own profile
    // they are the user's alone.
    const bool made = hostDir.is_absolute() && ::CreateDirectoryW(LongPath(hostDir).c_str(), nullptr) != 0;
    SetError(error, made ? 0 : hostDir.is_absolute() ? ErrnoFromWin32(::GetLastError()) : ENOENT);
    return made;
}

void WriteNewFileAt(const TFolderHandle& folder, const std::string& name, std::string_view bytes,
    std::string_view displayName)
{
    const std::wstring path = EntryPath(&folder, name);
    TUniqueHandle file(path.empty() ? INVALID_HANDLE_VALUE
                                    : ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    const auto fail = [&] {
        throw EFileError(std::string(displayName), std::strerror(ErrnoFromWin32(::GetLastError())));
    };
    if (!file.IsOpen())
        fail();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            fail();
        done += written;
    }
    if (!::FlushFileBuffers(file.Get()) || !file.Close())
        fail();
}

void SyncFolder(const TFolderHandle&)
{
    // NTFS journals a folder's entries itself; a rename made with MOVEFILE_WRITE_THROUGH
    // is on the disk when it returns. There is no folder to flush.
}

void SyncFolder(const std::filesystem::path&)
{
}

int MoveEntryNoReplace(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName)
{
    const std::wstring source = EntryPath(&from, fromName);
    const std::wstring target = EntryPath(&to, toName);
    if (source.empty() || target.empty())
        return ENOENT;
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails the move.
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    return ErrnoFromWin32(::GetLastError());
}

std::filesystem::path HomeFolder()
{
    return AccountHomeFolder();
}

std::filesystem::path AccountHomeFolder()
{
    PWSTR profile = nullptr;
    std::filesystem::path home;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile)) && profile)
        home = profile;
    ::CoTaskMemFree(profile);
    return home;
}

} // namespace Platform
