// SPDX-License-Identifier: MIT
#pragma once

// One deletion or restore per Wine prefix at a time, across every Zorvik program of the
// user (the window and zorvik-cli alike): each holds the prefix's lock from before its
// first look at what it will change to the end of its run.

#include "filelock.h"

#include <filesystem>
#include <functional>

namespace Removal {

// How long a second program waits for the lock before it gives up.
inline constexpr int kPrefixLockWaitMs = 3000;

// The prefix's lock file: in "locks" beside the bundle root, named after the prefix
// folder's identity, so two paths to one prefix (a link, a second mount) share one lock.
std::filesystem::path PrefixLockFile(
    const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot);

// Takes the prefix's lock, waiting up to waitMs (whileWaiting runs between the tries). The
// result is not held when another program kept it that long. EFileError when the lock
// file cannot be made.
Platform::TExclusiveFileLock LockPrefix(const std::filesystem::path& bundleRoot,
    const std::filesystem::path& prefixRoot, int waitMs = kPrefixLockWaitMs,
    const std::function<void()>& whileWaiting = {});

} // namespace Removal
