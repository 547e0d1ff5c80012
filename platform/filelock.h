// SPDX-License-Identifier: MIT
#pragma once

// An exclusive lock on a file, held by one process at a time and released when the
// holder ends in any way (a crash or kill included), so a lock is never left behind.
// Within the holding process it is shared: acquiring it again while it is held succeeds
// at once, and the lock goes when the last of these objects releases it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Platform {

class TExclusiveFileLock final {
public:
    // A lock that is not held.
    TExclusiveFileLock() = default;
    ~TExclusiveFileLock();
    TExclusiveFileLock(TExclusiveFileLock&& other) noexcept;
    TExclusiveFileLock& operator=(TExclusiveFileLock&& other) noexcept;
    TExclusiveFileLock(const TExclusiveFileLock&) = delete;
    TExclusiveFileLock& operator=(const TExclusiveFileLock&) = delete;

    // Opens lockFile (made when missing, its folder too) and takes the lock, waiting up to
    // waitMs milliseconds while another process holds it; whileWaiting, when given, runs
    // between the tries (a window processes its pending messages there). A lock that
    // stays taken gives a lock that is not held. EFileError when the file cannot be made
    // or opened.
    static TExclusiveFileLock Acquire(
        const std::filesystem::path& lockFile, int waitMs, const std::function<void()>& whileWaiting = {});

    bool Held() const { return handle_ != kNoHandle; }
    // Releases the lock now (the destructor does it otherwise).
    void Release();

private:
    static constexpr std::intptr_t kNoHandle = -1;
    // The open lock file: a descriptor on Linux, a HANDLE on Windows.
    std::intptr_t handle_ = kNoHandle;
};

// A name for a folder that stays the same whatever path reaches it (links, a second mount
// of the same disk): its device and file numbers in lower-case hex, "<dev>-<ino>". Nothing
// when the folder cannot be looked at.
std::optional<std::string> FolderIdentity(const std::filesystem::path& folder);

} // namespace Platform
