// SPDX-License-Identifier: MIT
// The Windows lock: LockFileEx on the lock file's first byte, polled until the wait is
// over. The system drops it when the handle closes or the process ends in any way.
// Within one process the lock is shared, as on Linux: a second Acquire while it is held
// counts one more holder of the same handle; the last holder unlocks and closes it.
#include "filelock.h"

#include "backend.h"
#include "fileerror.h"
#include "widestring.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

struct THeldLock {
    HANDLE Handle;
    int Holders;
};
// The locks this process holds, by the lock file's volume and file index.
std::mutex gHeldMutex;
std::map<std::pair<DWORD, ULONGLONG>, THeldLock> gHeld;

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool TryLock(HANDLE handle)
{
    OVERLAPPED at {};
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

} // namespace

void TExclusiveFileLock::Release()
{
    if (handle_ == kNoHandle)
        return;
    const HANDLE handle = AsHandle(std::exchange(handle_, kNoHandle));
    const std::lock_guard guard(gHeldMutex);
    for (auto it = gHeld.begin(); it != gHeld.end(); ++it) {
        if (it->second.Handle != handle)
            continue;
        if (--it->second.Holders > 0)
            return;
        gHeld.erase(it);
        break;
    }
    OVERLAPPED at {};
    UnlockFileEx(handle, 0, 1, 0, &at);
    CloseHandle(handle);
}

TExclusiveFileLock TExclusiveFileLock::Acquire(
    const std::filesystem::path& lockFile, int waitMs, const std::function<void()>& whileWaiting)
{
    Backend::MakeLockFolder(lockFile);
    // A link in the lock file's place is opened as itself, never followed.
    const HANDLE handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFileError(lockFile.string(), Win32::ErrorText(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(handle, &info)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw EFileError(lockFile.string(), Win32::ErrorText(error));
    }
    const std::pair<DWORD, ULONGLONG> identity { info.dwVolumeSerialNumber,
        (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow };
    TExclusiveFileLock lock;
    {
        const std::lock_guard guard(gHeldMutex);
        const auto held = gHeld.find(identity);
        if (held != gHeld.end()) {
            CloseHandle(handle);
            ++held->second.Holders;
            lock.handle_ = reinterpret_cast<std::intptr_t>(held->second.Handle);
            return lock;
        }
    }
    const bool taken = Backend::PollLock(waitMs, whileWaiting, [&] {
        if (TryLock(handle))
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            CloseHandle(handle);
            throw EFileError(lockFile.string(), Win32::ErrorText(error));
        }
        return false;
    });
    if (!taken) {
        CloseHandle(handle);
        return lock;
    }
    lock.handle_ = reinterpret_cast<std::intptr_t>(handle);
    const std::lock_guard guard(gHeldMutex);
    gHeld[identity] = { handle, 1 };
    return lock;
}

} // namespace Platform
