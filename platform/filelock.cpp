// SPDX-License-Identifier: MIT
#include "filelock.h"

#include "backend.h"
#include "fileerror.h"
#include "folderhandle.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

namespace Platform {

namespace Backend {

void MakeLockFolder(const std::filesystem::path& lockFile)
{
    std::error_code ec;
    // A bare file name has no parent to make. A folder that already exists sets no error.
    if (lockFile.has_parent_path())
        std::filesystem::create_directories(lockFile.parent_path(), ec);
    if (ec)
        throw EFileError(lockFile.parent_path().string(), ec.message());
}

// The lock is tried before the deadline is checked, so a waitMs of 0 still makes one try. The
// pause is not shortened to the time left: with 120 ms and quick calls, the tries fall at about 0,
// 50, 100 and 150 ms, and whileWaiting adds its own time.
bool PollLock(int waitMs, const std::function<void()>& whileWaiting, const std::function<bool()>& tryLock)
{
    constexpr auto kRetryInterval = std::chrono::milliseconds(50);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (tryLock())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (whileWaiting)
            whileWaiting();
        std::this_thread::sleep_for(kRetryInterval);
    }
}

} // namespace Backend

// Release() is the back end's: how the lock is let go and its file closed.
TExclusiveFileLock::~TExclusiveFileLock()
{
    Release();
}

// The source is left holding nothing, so its destructor cannot let go of the lock that moved here.
TExclusiveFileLock::TExclusiveFileLock(TExclusiveFileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle))
{
}

TExclusiveFileLock& TExclusiveFileLock::operator=(TExclusiveFileLock&& other) noexcept
{
    // Without this test, assigning an object to itself would release the lock it holds.
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

std::optional<std::string> FolderIdentity(const std::filesystem::path& folder)
{
    if (PathInfo(folder, true).Kind != TEntryKind::Directory)
        return std::nullopt;
    const std::optional<TFileIdentity> identity = IdentityOf(folder);
    if (!identity)
        return std::nullopt;
    // Two 64-bit numbers take at most 16 hex digits each, so 34 bytes with the dash and the
    // terminator are enough. Volume 0x801 and index 0x2a give "801-2a".
    char text[64];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(identity->Volume),
        static_cast<unsigned long long>(identity->Index));
    return std::string(text);
}

} // namespace Platform
