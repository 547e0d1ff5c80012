// SPDX-License-Identifier: MIT
#include "inputfile.h"

#include "backend.h"
#include "hostpath.h"
#include "win32io.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace Platform {

using namespace Win32;

using Backend::FailFile;
using Backend::FailFileErrno;

void TFileHandle::Close()
{
    if (const std::intptr_t native = std::exchange(native_, kClosed); native != kClosed)
        ::CloseHandle(reinterpret_cast<HANDLE>(native));
}

TFileHandle TFileHandle::Adopt(std::intptr_t native)
{
    TFileHandle file;
    file.native_ = native == 0 ? kClosed : native;
    return file;
}

bool HostFileExists(const std::filesystem::path& path, TExistence kind)
{
    const TEntryInfo info = PathInfo(path, kind != TExistence::EntryItself);
    if (!info.Exists())
        return false;
    return kind != TExistence::File || info.Kind != TEntryKind::Directory;
}

TInputFile OpenInputFile(
    const TFolderHandle* folder, const std::filesystem::path& name, std::string_view displayName)
{
    const std::wstring path = EntryPath(folder, Utf8FromPath(name));
    // A reader follows links as any reader does; what it reads must be a regular file.
    TUniqueHandle handle(path.empty()
            ? INVALID_HANDLE_VALUE
            : ::CreateFileW(path.c_str(), GENERIC_READ,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.IsOpen())
        FailFileErrno(name, displayName, path.empty() ? ENOENT : ErrnoFromWin32(::GetLastError()));
    const TOpenedEntry entry = Inspect(handle.Get(), path);
    if (!entry.Known)
        FailFileErrno(name, displayName, ErrnoFromWin32(::GetLastError()));
    if (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY)
        FailFileErrno(name, displayName, EISDIR);
    if (entry.Attributes & FILE_ATTRIBUTE_DEVICE)
        FailFile(name, displayName, "not a regular file");
    if (entry.Size > kMaxInputFileSize)
        FailFile(name, displayName, TooLargeReason());
    TInputFile file { TFileHandle::Adopt(reinterpret_cast<std::intptr_t>(handle.Release())) };
    file.Size = static_cast<std::size_t>(entry.Size);
    return file;
}

std::ptrdiff_t ReadInputFileUpTo(TInputFile& file, char* data, std::size_t size)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(file.File.Native());
    std::size_t got = 0;
    while (got < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(handle, data + got, chunk, &n, nullptr)) {
            errno = ErrnoFromWin32(::GetLastError());
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    return static_cast<std::ptrdiff_t>(got);
}

} // namespace Platform
