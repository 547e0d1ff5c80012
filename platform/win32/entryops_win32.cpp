// SPDX-License-Identifier: MIT
#include "entryops.h"

#include "win32io.h"

#include <cerrno>

namespace Platform {

namespace {

using Win32::EntryPath;
using Win32::ErrnoFromWin32;
using Win32::TUniqueHandle;

// 100-nanosecond ticks from 1601 to 1970.
constexpr std::int64_t kEpochTicks = 116444736000000000;

// Has to run directly after the failed call, since a later system call may overwrite the thread's
// last error.
int LastErrno()
{
    return ErrnoFromWin32(::GetLastError());
}

// The nearest folder of path that exists, opened for looking at it.
TUniqueHandle OpenExistingFolder(std::filesystem::path path)
{
    // Climbs one level per failure: for C:\a\b\c with only C:\a present it tries c, then b, then
    // opens a. The parent of a root is the root itself, which ends the loop with a closed handle.
    for (;;) {
        TUniqueHandle handle = Win32::OpenEntry(Win32::LongPath(path), FILE_READ_ATTRIBUTES, true);
        if (handle.IsOpen())
            return handle;
        if (!path.has_parent_path() || path.parent_path() == path)
            return {};
        path = path.parent_path();
    }
}

bool VolumeSerial(HANDLE handle, DWORD& serial)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(handle, &info))
        return false;
    serial = info.dwVolumeSerialNumber;
    return true;
}

} // namespace

int CopyEntryNoReplace(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName)
{
    const std::wstring source = EntryPath(&from, fromName);
    const std::wstring target = EntryPath(&to, toName);
    // EntryPath gives an empty string for a name that is not a single plain component, so nothing
    // outside the two folders can be named.
    if (source.empty() || target.empty())
        return EINVAL;
    // The copy keeps the attributes and the time of the last write; a reparse point is
    // copied as itself.
    if (!::CopyFileExW(source.c_str(), target.c_str(), nullptr, nullptr, nullptr,
            COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK))
        return LastErrno();
    TUniqueHandle copy = Win32::OpenEntry(target, GENERIC_WRITE);
    if (copy.IsOpen() && !::FlushFileBuffers(copy.Get())) {
        // The error is read before Close and DeleteFileW can replace it. The handle is closed
        // first because a deleted file keeps its name until its last handle is gone.
        const int error = LastErrno();
        copy.Close();
        ::DeleteFileW(target.c_str());
        return error;
    }
    return 0;
}

int RemoveEntry(const TFolderHandle& folder, const std::string& name)
{
    const std::wstring path = EntryPath(&folder, name);
    if (path.empty())
        return EINVAL;
    // DeleteFileW refuses a folder and a read-only file; both come back as an errno value, access
    // denied as EACCES.
    return ::DeleteFileW(path.c_str()) ? 0 : LastErrno();
}

int CreateFolderLikeParent(const TFolderHandle& parent, const std::string& name)
{
    const std::wstring path = EntryPath(&parent, name);
    if (path.empty())
        return EINVAL;
    // Without security attributes the folder inherits its parent's.
    return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : LastErrno();
}

int RemoveEmptyFolder(const TFolderHandle& parent, const std::string& name)
{
    const std::wstring path = EntryPath(&parent, name);
    if (path.empty())
        return EINVAL;
    // Only an empty folder goes; one with entries fails with ERROR_DIR_NOT_EMPTY, returned as
    // ENOTEMPTY.
    return ::RemoveDirectoryW(path.c_str()) ? 0 : LastErrno();
}

bool FolderWritable(const TFolderHandle& folder)
{
    // Only a volume mounted read-only gives false. If the query fails the folder counts as
    // writable, and access rights are not looked at, so a later write can still be refused.
    DWORD flags = 0;
    if (::GetVolumeInformationByHandleW(
            Win32::HandleOf(folder), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)
        && (flags & FILE_READ_ONLY_VOLUME) != 0)
        return false;
    return true;
}

std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& path)
{
    std::filesystem::path folder = path;
    for (;;) {
        // The first value returned is what the calling user may use, which a quota can make
        // smaller than the free space of the volume. A path that does not exist yet is answered by
        // its nearest parent that can be queried.
        ULARGE_INTEGER available {};
        if (::GetDiskFreeSpaceExW(Win32::LongPath(folder).c_str(), &available, nullptr, nullptr))
            return available.QuadPart;
        if (!folder.has_parent_path() || folder.parent_path() == folder)
            return std::nullopt;
        folder = folder.parent_path();
    }
}

bool SameFileSystem(const TFolderHandle& a, const TFolderHandle& b)
{
    DWORD left = 0;
    DWORD right = 0;
    // A serial number that cannot be read gives false, so the folders are then treated as lying on
    // different volumes.
    return VolumeSerial(Win32::HandleOf(a), left) && VolumeSerial(Win32::HandleOf(b), right) && left == right;
}

bool SameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // The paths need not exist yet: each is judged by its nearest existing folder, the one it
    // would be created below.
    const TUniqueHandle left = OpenExistingFolder(a);
    const TUniqueHandle right = OpenExistingFolder(b);
    DWORD l = 0;
    DWORD r = 0;
    return left.IsOpen() && right.IsOpen() && VolumeSerial(left.Get(), l) && VolumeSerial(right.Get(), r)
        && l == r;
}

namespace {

std::int64_t TicksOf(const LARGE_INTEGER& time)
{
    return time.QuadPart;
}

std::int64_t TicksOf(const FILETIME& time)
{
    // The high half is widened before the shift; a 32-bit value shifted by 32 would be undefined.
    return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The version of an opened entry; nothing for a reparse point, a folder or a device.
std::optional<TFileVersion> VersionOfOpened(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(handle, &info) || ::GetFileType(handle) != FILE_TYPE_DISK
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return std::nullopt;
    TFileVersion version;
    version.Identity.Volume = info.dwVolumeSerialNumber;
    // Volume and index together identify the file whatever name it was opened by. The index comes
    // in two halves: high 1 and low 5 make 4294967301.
    version.Identity.Index = (std::uint64_t { info.nFileIndexHigh } << 32) | info.nFileIndexLow;
    version.Size = (std::uint64_t { info.nFileSizeHigh } << 32) | info.nFileSizeLow;
    // Ticks of 100 ns since 1601 become nanoseconds since 1970: kEpochTicks + 10000000 gives
    // 1000000000, one second. Times before 1970 come out negative.
    version.ModifiedNs = (TicksOf(info.ftLastWriteTime) - kEpochTicks) * 100;
    // The change time is not part of BY_HANDLE_FILE_INFORMATION and needs a second query. If that
    // fails, ChangedNs keeps its initial value and the rest of the version still stands.
    FILE_BASIC_INFO basic {};
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        version.ChangedNs = (TicksOf(basic.ChangeTime) - kEpochTicks) * 100;
    version.Links = info.nNumberOfLinks;
    return version;
}

std::optional<TFileVersion> VersionAt(const std::wstring& path)
{
    const TUniqueHandle handle = Win32::OpenEntry(path, FILE_READ_ATTRIBUTES);
    return handle.IsOpen() ? VersionOfOpened(handle.Get()) : std::nullopt;
}

} // namespace

std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& file)
{
    return VersionAt(Win32::LongPath(file));
}

bool LinkUnchangedFile(const std::filesystem::path& file, const TFileVersion& version,
    const TFolderHandle& folder, const std::string& name)
{
    const std::wstring source = Win32::LongPath(file);
    const std::wstring target = EntryPath(&folder, name);
    if (target.empty())
        return false;
    // The file is looked at again just before linking, and it must have a single name, since the
    // check afterwards expects exactly two.
    const std::optional<TFileVersion> now = VersionAt(source);
    // Another volume or a file system without links (FAT) fails here.
    if (!now || *now != version || version.Links != 1
        || !::CreateHardLinkW(target.c_str(), source.c_str(), nullptr))
        return false;
    // What got the second name is the file looked at, unchanged, with the two names only.
    TFileVersion expected = version;
    // The new name is checked after the link is made, because the source could be swapped or
    // written to between the look at it and CreateHardLinkW.
    expected.Links = 2;
    std::optional<TFileVersion> made = VersionAt(target);
    // Adding a name changes the file's change time, so that field is taken out of the comparison;
    // identity, size, last write and link count still have to match.
    if (made)
        made->ChangedNs = expected.ChangedNs;
    const bool same = made && *made == expected;
    // Removes just the name made here; the file lives on under its first one.
    if (!same)
        ::DeleteFileW(target.c_str());
    return same;
}

std::optional<TFileStamp> ReadFileStamp(const std::filesystem::path& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(Win32::LongPath(file).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    const std::int64_t ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32)
        | data.ftLastWriteTime.dwLowDateTime;
    TFileStamp stamp;
    stamp.ModifiedNs = (ticks - kEpochTicks) * 100;
    return stamp; // NTFS owners are security identifiers: a file written back keeps ours
}

bool ApplyFileStamp(const std::filesystem::path& file, const TFileStamp& stamp)
{
    TUniqueHandle handle = Win32::OpenEntry(Win32::LongPath(file), FILE_WRITE_ATTRIBUTES, true);
    if (!handle.IsOpen())
        return false;
    // The reverse of ReadFileStamp. The division drops what is finer than a tick: 1234 ns becomes
    // 12 ticks and reads back as 1200 ns.
    const std::int64_t ticks = stamp.ModifiedNs / 100 + kEpochTicks;
    FILETIME written {};
    written.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffff);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    // The null arguments leave the creation and last access times as they are.
    return ::SetFileTime(handle.Get(), nullptr, nullptr, &written) != 0;
}

} // namespace Platform
