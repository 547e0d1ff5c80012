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

int LastErrno()
{
    return ErrnoFromWin32(::GetLastError());
}

// The nearest folder of path that exists, opened for looking at it.
TUniqueHandle OpenExistingFolder(std::filesystem::path path)
{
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
    if (source.empty() || target.empty())
        return EINVAL;
    // The copy keeps the attributes and the time of the last write; a reparse point is
    // copied as itself.
    if (!::CopyFileExW(source.c_str(), target.c_str(), nullptr, nullptr, nullptr,
            COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK))
        return LastErrno();
    TUniqueHandle copy = Win32::OpenEntry(target, GENERIC_WRITE);
    if (copy.IsOpen() && !::FlushFileBuffers(copy.Get())) {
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
    return ::RemoveDirectoryW(path.c_str()) ? 0 : LastErrno();
}

bool FolderWritable(const TFolderHandle& folder)
{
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
    return VolumeSerial(Win32::HandleOf(a), left) && VolumeSerial(Win32::HandleOf(b), right) && left == right;
}

bool SameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const TUniqueHandle left = OpenExistingFolder(a);
    const TUniqueHandle right = OpenExistingFolder(b);
    DWORD l = 0;
    DWORD r = 0;
    return left.IsOpen() && right.IsOpen() && VolumeSerial(left.Get(), l) && VolumeSerial(right.Get(), r)
        && l == r;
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
    const std::int64_t ticks = stamp.ModifiedNs / 100 + kEpochTicks;
    FILETIME written {};
    written.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffff);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ::SetFileTime(handle.Get(), nullptr, nullptr, &written) != 0;
}

} // namespace Platform
