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
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

namespace Win32 {

namespace {

// One source for the whole process, not owned here. The atomic guards only the pointer, so the
// object has to outlive every call that may have loaded it.
std::atomic<const TAttributeSource*> attributeSource { nullptr };

// The listing of a folder, kept in its handle: read through the handle itself
// (GetFileInformationByHandleEx), a buffer of entries at a time. What each name was when
// listed stays known until the folder is closed, so a removal can tell the file there now
// from the one the listing showed.
struct TListing {
    // Elements of 64 bits give the alignment the directory records need, as they hold 64-bit
    // fields; a byte vector would not promise it.
    std::vector<std::uint64_t> Buffer; // 8-byte aligned
    // Bytes from the start of Buffer to the next entry to hand out.
    std::size_t Offset = 0;
    // True while Buffer still holds an entry not yet handed out.
    bool Filled = false;
    // Decides whether the next read continues or starts from the first entry again.
    bool Started = false;
    // Set at the end or after a failed read; NextFound then gives nothing more until
    // RestartListing.
    bool Ended = false;
    // File index by name as listed. A restart keeps it, as removals compare against it later.
    std::unordered_map<std::wstring, std::uint64_t> Listed;
    // A terminated copy of the current entry's name; in Buffer the names carry a length and no
    // terminator.
    std::wstring Name;

    static constexpr std::size_t kBufferBytes = 64 * 1024;
};

// Creates the state on first use and leaves it with the folder handle, which frees it through
// CloseListing.
TListing* ListingOf(const TFolderHandle& folder)
{
    if (!folder.Listing())
        folder.SetListing(new TListing());
    return static_cast<TListing*>(folder.Listing());
}

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Others may read and write in the folder, but not rename or remove it (nor, on NTFS, a
// folder above it) while it is held.
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Matches "." and ".." exactly; names such as "..." or ".git" are ordinary entries. The name must
// be zero-terminated.
bool IsDots(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

} // namespace

// Accepts one path component and nothing else. Separators and dot names would lead out of the
// folder, and a colon would name a stream or a drive. Testing c < 32 first also catches an
// embedded zero, for which wcschr would find the terminator.
bool IsPlainName(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name)
        if (c < 32 || std::wcschr(L"\\/:*?\"<>|", c))
            return false;
    return true;
}

// Adds the prefix that lifts the MAX_PATH limit: C:/a/b becomes \\?\C:\a\b, and \\server\share
// becomes \\?\UNC\server\share. A relative path gets no prefix. Slashes are turned first because
// Windows does not normalize a prefixed path.
std::wstring LongPath(const std::filesystem::path& path)
{
    std::wstring text = path.native();
    for (wchar_t& c : text)
        if (c == L'/')
            c = L'\\';
    // Has to come before the test for a network path, which begins with the same two backslashes.
    // It also makes a second pass over a converted path harmless.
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
    // Without a folder the name is a whole path and is not held to the plain name rule.
    if (!folder)
        return LongPath(PathFromUtf8(utf8Name));
    const std::wstring name = WideFromUtf8(utf8Name);
    // The empty result is the failure sign; OpenEntry turns it into ERROR_INVALID_NAME, other
    // callers test for it themselves.
    if (!IsPlainName(name))
        return {};
    std::wstring path = LongPath(folder->HostPath());
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + name;
}

int ErrnoFromWin32(DWORD error)
{
    // Many system codes share one errno, so the mapping cannot be reversed. Callers that need the
    // exact code, as a move testing for ERROR_NOT_SAME_DEVICE does, must read GetLastError
    // themselves.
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
    // Without this test a move onto itself would close the handle it is meant to keep.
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
    // The handle is forgotten before it is closed, so a second Close, or the one after a failure,
    // does not touch a value the system may have given out again. Nothing open counts as success.
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    return handle == INVALID_HANDLE_VALUE || handle == nullptr || ::CloseHandle(handle) != 0;
}

const TAttributeSource* SetAttributeSource(const TAttributeSource* source)
{
    // Hands back the source used until now, so that a caller can put it back when done.
    return attributeSource.exchange(source);
}

bool AttributeSourceInstalled()
{
    return attributeSource.load() != nullptr;
}

DWORD ReportedAttributes(const std::wstring& path, DWORD reported)
{
    // Loaded once: a source taken away between the test and the call would otherwise leave a null
    // pointer to call through.
    const TAttributeSource* source = attributeSource.load();
    return source ? source->Attributes(path, reported) : reported;
}

// The path serves only to ask the attribute source; callers that want just the identity pass an
// empty one. When the query fails, the result is a default entry, and callers have to test Known
// before using the rest.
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
    // The order decides: a junction has the reparse and the directory bit and must come out as a
    // link, or it would be treated as a real folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info.Kind = TEntryKind::Link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        info.Kind = TEntryKind::Directory;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        info.Kind = TEntryKind::Other;
    else
        info.Kind = TEntryKind::File;
    // A link's own read-only bit is not reported, so it does not keep the link from being removed.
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
    // Backup semantics are what lets CreateFileW open a folder at all. With followLinks false a
    // link is opened itself, and its attributes are the ones seen.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return TUniqueHandle(::CreateFileW(path.c_str(), access,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr));
}

namespace {

// Reads the next buffer of entries; false at the end (or on an error, left in
// GetLastError: ERROR_NO_MORE_FILES at the end).
bool Fill(const TFolderHandle& folder, TListing& listing)
{
    // Allocated at the first read and reused for all later ones: 64 KiB as 8192 elements.
    if (listing.Buffer.empty())
        listing.Buffer.resize(TListing::kBufferBytes / sizeof(std::uint64_t));
    // The read position belongs to the system handle. The restart class sets it back to the first
    // entry, the plain class goes on behind the last buffer.
    const FILE_INFO_BY_HANDLE_CLASS kind
        = listing.Started ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
    listing.Started = true;
    listing.Offset = 0;
    listing.Filled = ::GetFileInformationByHandleEx(
                         HandleOf(folder), kind, listing.Buffer.data(), TListing::kBufferBytes)
        != 0;
    return listing.Filled;
}

} // namespace

bool StartListing(const TFolderHandle& folder)
{
    if (!folder.IsOpen()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    TListing& listing = *ListingOf(folder);
    // A listing under way is left where it is, which lets NextFound call this every time.
    if (listing.Started)
        return true;
    if (Fill(folder, listing))
        return true;
    // Kept because freeing the state below may change the last error; it is set again before
    // returning.
    const DWORD error = ::GetLastError();
    // A drive's root has no "." and "..": empty, it has no entry at all.
    if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) {
        listing.Ended = true;
        return true;
    }
    // Not listable: no listing state stays behind, so IsOpen of a listing says no.
    if (listing.Listed.empty()) {
        delete &listing;
        folder.SetListing(nullptr);
    } else {
        // Names from an earlier pass are still needed by ListedFileId, so the state stays and only
        // the start is taken back; the next call tries again.
        listing.Started = false;
    }
    ::SetLastError(error);
    return false;
}

bool NextFound(const TFolderHandle& folder, TFound& found)
{
    if (!StartListing(folder))
        return false;
    TListing& listing = *ListingOf(folder);
    for (;;) {
        if (listing.Ended)
            return false;
        // A failed read ends the listing just as its real end does; only GetLastError tells the
        // two apart.
        if (!listing.Filled && !Fill(folder, listing)) {
            listing.Ended = true;
            return false;
        }
        const auto* base = reinterpret_cast<const unsigned char*>(listing.Buffer.data());
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(base + listing.Offset);
        // An offset of 0 marks the last entry of the buffer. The refill waits for the next call,
        // so entry remains valid for the lines below.
        if (entry->NextEntryOffset == 0)
            listing.Filled = false;
        else
            listing.Offset += entry->NextEntryOffset;
        // The length is in bytes: 10 bytes are 5 characters.
        listing.Name.assign(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
        if (IsDots(listing.Name.c_str()))
            continue;
        found.Name = listing.Name;
        found.Attributes = entry->FileAttributes;
        found.FileId = static_cast<std::uint64_t>(entry->FileId.QuadPart);
        found.LastWrite.dwLowDateTime = static_cast<DWORD>(entry->LastWriteTime.QuadPart & 0xffffffffu);
        found.LastWrite.dwHighDateTime
            = static_cast<DWORD>(static_cast<std::uint64_t>(entry->LastWriteTime.QuadPart) >> 32);
        // A name listed again takes the newer index, so a removal is measured against the latest
        // listing.
        listing.Listed[listing.Name] = found.FileId;
        return true;
    }
}

void RestartListing(const TFolderHandle& folder)
{
    // Reads nothing itself: the next NextFound fills the buffer from the first entry, and Fill
    // resets Offset. A folder never listed has no state to reset.
    if (TListing* listing = static_cast<TListing*>(folder.Listing())) {
        listing->Started = false;
        listing->Filled = false;
        listing->Ended = false;
    }
}

std::optional<std::uint64_t> ListedFileId(const TFolderHandle& folder, const std::wstring& name)
{
    const auto* listing = static_cast<const TListing*>(folder.Listing());
    if (!listing)
        return std::nullopt;
    // The name must be spelled as it was listed, case included. No value means the listing did not
    // show it, which is different from an index of 0.
    const auto found = listing->Listed.find(name);
    if (found == listing->Listed.end())
        return std::nullopt;
    return found->second;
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
    // Freed even when there is no open handle; deleting a null listing does nothing.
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
    // A root given by the user may be a link and is followed. Below it the link itself is opened,
    // so that the check further down can refuse it.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (below ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    TUniqueHandle handle(path.empty() ? INVALID_HANDLE_VALUE
                                      : ::CreateFileW(path.c_str(), kFolderAccess, kFolderShare, nullptr,
                                          OPEN_EXISTING, flags, nullptr));
    if (!handle.IsOpen()) {
        // No system call was made for an empty path, so the last error would say nothing about it.
        SetError(error, path.empty() ? ENOENT : ErrnoFromWin32(::GetLastError()));
        return {};
    }
    // With backup semantics CreateFileW opens plain files too, so success alone does not prove a
    // folder. Judging the open handle rather than the path means that what was checked is what is
    // kept.
    const TOpenedEntry entry = Inspect(handle.Get(), path);
    // Below a root, a reparse point or a file where a folder should be names nothing.
    if (!entry.Known || (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        || (below && (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        SetError(error, ENOENT);
        return {};
    }
    SetError(error, 0);
    // Release hands the handle over to the folder; otherwise it would be closed on return.
    return TFolderHandle::Adopt(reinterpret_cast<std::intptr_t>(handle.Release()), std::move(hostPath));
}

} // namespace

void TFolderHandle::Close()
{
    // Both fields are reset before anything is freed, so closing twice does nothing the second
    // time.
    CloseNative(std::exchange(native_, kClosed), std::exchange(listing_, nullptr));
}

TFolderHandle TFolderHandle::Adopt(std::intptr_t native, std::filesystem::path hostPath)
{
    TFolderHandle folder;
    // A native value of 0 is taken as closed too, leaving one value for IsOpen to test.
    folder.native_ = native == 0 ? kClosed : native;
    folder.path_ = std::move(hostPath);
    return folder;
}

TFolderHandle TFolderHandle::Open(const std::filesystem::path& hostDir, int* error)
{
    // A relative path is passed on as empty and fails with ENOENT, so the current directory never
    // decides which folder is opened.
    return OpenFolderAt(hostDir.is_absolute() ? LongPath(hostDir) : std::wstring(), hostDir, false, error);
}

TFolderHandle TFolderHandle::OpenBelow(const std::string& diskName, int* error) const
{
    if (!IsOpen()) {
        SetError(error, ENOENT);
        return {};
    }
    // Goes down one level per call: a name with a separator makes EntryPath return an empty path,
    // which ends as ENOENT.
    return OpenFolderAt(EntryPath(this, diskName), JoinHostPath(path_, diskName), true, error);
}

bool TFolderHandle::SameFolder(const TFolderHandle& other) const
{
    if (!IsOpen() || !other.IsOpen())
        return false;
    // Compares volume and file index, so the same folder reached by two paths is recognized. Both
    // handles are open meanwhile, which keeps an index from passing to another folder.
    const TOpenedEntry a = Inspect(HandleOf(*this), {});
    const TOpenedEntry b = Inspect(HandleOf(other), {});
    return a.Known && b.Known && a.Identity == b.Identity;
}

TEntryInfo EntryInfo(const TFolderHandle* folder, const std::string& diskName, bool followLinks)
{
    const std::wstring path = EntryPath(folder, diskName);
    const TUniqueHandle handle = OpenEntry(path, FILE_READ_ATTRIBUTES, followLinks);
    // An entry that cannot be opened gives a default TEntryInfo; the reason is not passed on.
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
    // Links are followed, so a link and its target have the same identity.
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
    // The position is shared by all who list through this handle. Rewinding first gives the full
    // list, rewinding afterwards lets the next reader start at the beginning; a listing in
    // progress loses its place.
    RestartListing(folder);
    TFound found;
    // The limit is tested first, so no entry is read beyond it and a maxEntries of 0 gives an
    // empty list.
    while (names.size() < maxEntries && NextFound(folder, found))
        names.push_back(Utf8FromWide(found.Name));
    RestartListing(folder);
    return names;
}

bool CreateFolder(const std::filesystem::path& hostDir, int* error)
{
    // The new folder inherits its parent's access rules: below the user's own profile
    // they are the user's alone.
    const bool made = hostDir.is_absolute() && ::CreateDirectoryW(LongPath(hostDir).c_str(), nullptr) != 0;
    // For a relative path CreateDirectoryW was not called, so ENOENT is given instead of a stale
    // last error.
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
        // WriteFile takes a 32-bit count, so the bytes go out in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three writes. A write that succeeds with 0 bytes counts as failed, or the
        // loop would not end.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            fail();
        done += written;
    }
    // Data may fail to reach the disk only at this point, so the file counts as written once both
    // the flush and the close succeed.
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
    // A taken name comes back as EEXIST and a target on another volume as EXDEV, since copying is
    // not allowed in the flags; the caller can then choose to copy.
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
    // The path is copied into home before the system's buffer is freed. The buffer has to be freed
    // on failure as well, where home stays empty; CoTaskMemFree accepts null.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile)) && profile)
        home = profile;
    ::CoTaskMemFree(profile);
    return home;
}

} // namespace Platform
