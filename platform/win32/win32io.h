// SPDX-License-Identifier: MIT
#pragma once

// The Win32 building blocks the Windows back end shares: wide paths, handles, the errno
// values the portable headers speak, and the seam through which every attribute the
// back end acts on is reported. Not for the domain: its headers are platform/'s public
// ones.

#include "folderhandle.h"
#include "widestring.h"

#include <windows.h>
// TFileSystem::DeleteFile is the program's own; the back end calls DeleteFileW by name.
#undef DeleteFile

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Win32 {

// Whether a name on disk can only name an entry of its folder: not empty, not "." or "..",
// no separator, no character NTFS refuses in a name (a colon would name a stream, '*'
// and '?' a pattern).
bool IsPlainName(std::wstring_view name);

// An absolute host path as the wide calls take it past MAX_PATH and without reading
// device names ("\\?\C:\a\b"); separators made backslashes. A relative path stays as
// it is (and then names nothing the back end opens).
std::wstring LongPath(const std::filesystem::path& path);
// The entry utf8Name of folder (null: utf8Name is a host path) as LongPath gives it;
// empty when the name is no plain name.
std::wstring EntryPath(const TFolderHandle* folder, const std::string& utf8Name);

// The errno value (<cerrno>) standing for a Win32 error.
int ErrnoFromWin32(DWORD error);

// Owns a HANDLE: closed by the destructor on every way out.
class TUniqueHandle final {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(HANDLE handle)
        : handle_(handle)
    {
    }
    ~TUniqueHandle() { Close(); }
    TUniqueHandle(TUniqueHandle&& other) noexcept;
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept;
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Release();
    bool Close();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The attributes the back end acts on, as the file system reports them. Wine presents a
// Unix link to a Windows program as a plain file or folder, so the rules for reparse
// points (symbolic links, junctions, mount points) cannot be shown there on a real
// entry: tests install a source that reports them for paths of their choice.
class TAttributeSource {
public:
    virtual ~TAttributeSource() = default;
    // The attributes of the entry at path (LongPath form), given those the system
    // reported.
    virtual DWORD Attributes(const std::wstring& path, DWORD reported) const = 0;
};

// The source in use: null for the file system's own report. Returns the previous one.
const TAttributeSource* SetAttributeSource(const TAttributeSource* source);
// reported, or what the installed source makes of it.
DWORD ReportedAttributes(const std::wstring& path, DWORD reported);
// Whether a source is installed (so paths are built only when one asks for them).
bool AttributeSourceInstalled();

// What an opened entry is: GetFileInformationByHandle, its attributes through the seam.
struct TOpenedEntry {
    bool Known = false;
    DWORD Attributes = 0;
    TFileIdentity Identity;
    std::uint64_t Size = 0;
};
TOpenedEntry Inspect(HANDLE handle, const std::wstring& path);

// The portable kind and read-only flag of attributes (a reparse point is a link, never
// read-only: a link goes itself, as on Linux).
TEntryInfo InfoFromAttributes(DWORD attributes, std::uint64_t size);

// Opens an entry itself (FILE_FLAG_OPEN_REPARSE_POINT unless followLinks) with
// FILE_FLAG_BACKUP_SEMANTICS, so folders open too; every sharing mode allowed.
TUniqueHandle OpenEntry(const std::wstring& path, DWORD access, bool followLinks = false);

// The directory handle of a folder handle, and the access folders are opened with.
inline HANDLE HandleOf(const TFolderHandle& folder)
{
    return reinterpret_cast<HANDLE>(folder.Native());
}

// One listing of a folder through FindFirstFileExW, kept in the folder handle: Start
// begins it (false, with the Win32 error left, when the folder cannot be listed; an
// empty folder can), Next gives the entries other than "." and ".." until the end,
// starting the listing when it has not been.
struct TFound {
    std::wstring_view Name; // valid until the folder's next entry is taken
    DWORD Attributes = 0; // as the listing reports them (not yet through the seam)
    std::uint64_t FileId = 0; // the file index GetFileInformationByHandle gives too
    FILETIME LastWrite {};
};
bool StartListing(const TFolderHandle& folder);
bool NextFound(const TFolderHandle& folder, TFound& found);
// Starts the folder's listing again from its first entry.
void RestartListing(const TFolderHandle& folder);
// The file index the folder's listing showed for name (its exact spelling); none when the
// folder has not listed it.
std::optional<std::uint64_t> ListedFileId(const TFolderHandle& folder, const std::wstring& name);

} // namespace Platform::Win32
