// SPDX-License-Identifier: MIT
// The Linux lock: flock on the lock file, polled until the wait is over. The kernel drops
// the lock when the last descriptor of the open file goes. Within one process the lock is
// shared: a second Acquire while it is held counts one more holder of the same descriptor,
// so a step of a run that locks again (an undo inside a deletion) never waits for itself;
// the last holder unlocks and closes it.
#include "filelock.h"

#include "backend.h"
#include "fileerror.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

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
    Backend::MakeLockFolder(lockFile);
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
    const bool taken = Backend::PollLock(waitMs, whileWaiting, [&] {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd);
            throw EFileError(lockFile.string(), std::strerror(error));
        }
        return false;
    });
    if (!taken) {
        ::close(fd);
        return lock;
    }
    lock.handle_ = fd;
    const std::lock_guard guard(gHeldMutex);
    gHeld[identity] = { ::getpid(), fd, 1 };
    return lock;
}

} // namespace Platform
