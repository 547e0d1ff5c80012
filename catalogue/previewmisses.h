// SPDX-License-Identifier: MIT
#pragma once

#include "fileops.h"

#include <filesystem>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// The items whose preview search found nothing, remembered while the picture trees stay as
// they were: a search that found nothing is not repeated for the same item until a folder of
// the trees has changed (a file or folder added, removed or renamed in it changes its
// modification time) or the list is reloaded. Checking is one status query per folder of the
// trees as they were when the miss was noted, not a walk.
namespace Catalogue {

class TPreviewMisses final {
public:
    // roots: the picture trees' host folders (missing ones are allowed).
    void SetRoots(std::vector<std::filesystem::path> roots);

    // True when item missed before and no folder of the trees has changed since.
    bool KnownMiss(const void* item);

    // The search for item found nothing: noted, with the trees' folders as they are now.
    void NoteMiss(const void* item);

    // Forgets every miss (the list's items are released at a reload).
    void Clear();

private:
    using TStamp = std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>>;
    TStamp TakeStamp() const;
    bool StampHolds() const;

    std::vector<std::filesystem::path> roots_;
    std::unordered_set<const void*> misses_;
    TStamp stamp_;
    bool stamped_ = false;
};

// The host folders of the picture trees a preview search walks (agencyDir + "JPG\" and
// + "BMP\"), for TPreviewMisses::SetRoots; a tree that names no host folder is left out.
std::vector<std::filesystem::path> PictureTreeRoots(
    const Platform::TFileSystem& fileSystem, std::string_view agencyDir);

} // namespace Catalogue
