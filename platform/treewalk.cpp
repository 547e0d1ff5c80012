// SPDX-License-Identifier: MIT
#include "treewalk.h"

#include "hostpath.h"

namespace Platform {

std::filesystem::path TTreeFile::HostPath() const
{
    return JoinHostPath(PathFromUtf8(HostDir), DiskName);
}

bool WalkTree(const std::filesystem::path& hostRoot, const TTreeVisitor& visit)
{
    TFolderHandle root = TFolderHandle::Open(hostRoot);
    // False also means that the visitor stopped nothing, so callers cannot tell a root that failed
    // to open from a finished walk.
    if (!root.IsOpen())
        return false;
    return WalkTree(std::move(root), Utf8FromPath(hostRoot), visit);
}

} // namespace Platform
