// SPDX-License-Identifier: MIT
// The Linux lock: flock on the lock file, polled until the wait is over. The kernel drops
// the lock when the last descriptor of the open file goes. Within one process the lock is
// shared: a second Acquire while it is held counts one more holder of the same descriptor,
// so a step of a run that locks again (an undo inside a deletion) never waits for itself;
// the last holder unlocks and closes it.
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
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace Platform {

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(50);

// The locks this process holds, by the lock file's identity. The pid tells a forked child,
// which inherits the table and the descriptors, that the entries are its parent's.
struct THeldLock {
    pid_t Owner;
    int Fd;
    int Holders;
};
std::mutex gHeldMutex;
std::map<std::pair<dev_t, ino_t>, THeldLock> gHeld;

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
    const std::lock_guard guard(gHeldMutex);
    for (auto it = gHeld.begin(); it != gHeld.end(); ++it) {
        if (it->second.Fd != fd)
            continue;
        if (it->second.Owner != ::getpid()) {
            // A forked child's copy of its parent's lock: closing it leaves the parent's.
            ::close(fd);
            return;
        }
        if (--it->second.Holders > 0)
            return;
        gHeld.erase(it);
        break;
    }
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
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw EFileError(lockFile.string(), std::strerror(error));
    }
    const std::pair<dev_t, ino_t> identity { st.st_dev, st.st_ino };
    {
        const std::lock_guard guard(gHeldMutex);
        const auto held = gHeld.find(identity);
        if (held != gHeld.end() && held->second.Owner == ::getpid()) {
            ::close(fd);
            ++held->second.Holders;
            lock.handle_ = held->second.Fd;
            return lock;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.handle_ = fd;
            const std::lock_guard guard(gHeldMutex);
            gHeld[identity] = { ::getpid(), fd, 1 };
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

} // namespace Platform
