// SPDX-License-Identifier: MIT
#include "prefixlock.h"

#include "restorebundle.h"

#include <string>

namespace Removal {

std::filesystem::path PrefixLockFile(
    const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot)
{
    const std::filesystem::path folder = bundleRoot.parent_path() / "locks";
    if (const auto identity = Platform::FolderIdentity(prefixRoot))
        return folder / ("prefix-" + *identity + ".lock");
    // A prefix folder that cannot be looked at has nothing to change; its path still
    // keeps two programs apart.
    return folder / ("path-" + Sha256Hex(prefixRoot.lexically_normal().string()).substr(0, 32) + ".lock");
}

Platform::TExclusiveFileLock LockPrefix(const std::filesystem::path& bundleRoot,
    const std::filesystem::path& prefixRoot, int waitMs, const std::function<void()>& whileWaiting)
{
    return Platform::TExclusiveFileLock::Acquire(
        PrefixLockFile(bundleRoot, prefixRoot), waitMs, whileWaiting);
}

} // namespace Removal
