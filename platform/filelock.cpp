// SPDX-License-Identifier: MIT
// The Linux lock: flock on the lock file, polled until the wait is over. flock locks
// belong to the open file, not to the process's other descriptors of it, so two openings
// in one process exclude each other as two programs do; the kernel drops the lock when
// the last descriptor goes.
#include "filelock.h"

#include "fileerror.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace Platform {

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(50);

} // namespace

TExclusiveFileLock::~TExclusiveFileLock()
{
    Release();
}

TExclusiveFileLock::TExclusiveFileLock(TExclusiveFileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle))
{
}

TExclusiveFileLock& TExclusiveFileLock::operator=(TExclusiveFileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

void TExclusiveFileLock::Release()
{
    if (handle_ == kNoHandle)
        return;
    const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

TExclusiveFileLock TExclusiveFileLock::Acquire(
    const std::filesystem::path& lockFile, int waitMs, const std::function<void()>& whileWaiting)
{
    std::error_code ec;
    if (lockFile.has_parent_path())
        std::filesystem::create_directories(lockFile.parent_path(), ec);
    if (ec)
        throw EFileError(lockFile.parent_path().string(), ec.message());
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFileError(lockFile.string(), std::strerror(errno));
    TExclusiveFileLock lock;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.handle_ = fd;
            return lock;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd);
            throw EFileError(lockFile.string(), std::strerror(error));
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (whileWaiting)
            whileWaiting();
        std::this_thread::sleep_for(kRetryInterval);
    }
    ::close(fd);
    return lock;
}

std::optional<std::string> FolderIdentity(const std::filesystem::path& folder)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    return std::string(text);
}

} // namespace Platform
