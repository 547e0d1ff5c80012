// SPDX-License-Identifier: MIT
#pragma once

// Everything below a folder, for comparing it byte for byte before and after: each entry's
// relative path with its bytes (a file), its link text (a link) or a mark (a folder), and
// its mode (times are left out: a file written back is new). Links are recorded, never
// followed.

#include "tempdir.h"

#include <filesystem>
#include <map>
#include <string>

namespace TestSupport {

using TTreeSnapshot = std::map<std::string, std::string>;

TTreeSnapshot SnapshotTree(const std::filesystem::path& root);

// The first difference between two snapshots, or "" when they are equal.
std::string FirstDifference(const TTreeSnapshot& expected, const TTreeSnapshot& actual);

// A folder's content copied aside once and put back as it was then (bytes, modes, links;
// not times), for cases that each start from one state that is costly to make.
class TTreeCopy final {
public:
    explicit TTreeCopy(std::filesystem::path folder);

    // Removes everything below the folder, then copies the saved content back in.
    void PutBack() const;

private:
    std::filesystem::path folder_;
    TTempDir saved_;
};

} // namespace TestSupport
