// SPDX-License-Identifier: MIT
#include "treesnapshot.h"

#include "tempdir.h"

#include <utility>

namespace TestSupport {

// Records a folder tree as a map that tests can compare, and saves a tree so that it can be put
// back. SnapshotTree builds the map and FirstDifference compares two of them; TTreeCopy keeps its
// copy in a TTempDir of its own, filled by the constructor and read by PutBack.
TTreeSnapshot SnapshotTree(const std::filesystem::path& root)
{
    TTreeSnapshot snapshot;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it);
         ++it) {
        const auto relative = std::filesystem::relative(it->path(), root).string();
        // The permission bits as lstat gives them (set-id and sticky bits included).
        const auto perms = std::filesystem::symlink_status(it->path()).permissions();
        // The mode is written in decimal: 0644 gives " mode 420".
        const std::string mode = " mode " + std::to_string(static_cast<unsigned>(perms) & 07777);
        // Links come first because is_directory() follows them and would take a link to a folder
        // for a folder.
        if (it->is_symlink())
            snapshot[relative] = "link -> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory())
            snapshot[relative] = "folder" + mode;
        else
            snapshot[relative] = ReadAll(it->path()) + mode;
    }
    return snapshot;
}

std::string FirstDifference(const TTreeSnapshot& expected, const TTreeSnapshot& actual)
{
    for (const auto& [path, content] : expected) {
        const auto it = actual.find(path);
        if (it == actual.end())
            return path + " is missing";
        if (it->second != content)
            return path + " differs";
    }
    for (const auto& [path, content] : actual)
        if (!expected.contains(path))
            return path + " is new";
    return {};
}

namespace {

constexpr auto kTreeCopy
    = std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks;

} // namespace

TTreeCopy::TTreeCopy(std::filesystem::path folder)
    : folder_(std::move(folder))
{
    std::filesystem::copy(folder_, saved_.Path(), kTreeCopy);
}

void TTreeCopy::PutBack() const
{
    // Only the entries go, not the folder itself. A file left behind would make the copy below
    // throw, since kTreeCopy allows no overwriting.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        std::filesystem::remove_all(entry.path());
    std::filesystem::copy(saved_.Path(), folder_, kTreeCopy);
}

} // namespace TestSupport
