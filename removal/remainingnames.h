// SPDX-License-Identifier: MIT
#pragma once

#include "scriptblock.h"

#include "fileops.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Removal {

// The names that blocks staying in the script files still use, kind by kind. A scan
// gathers them from every candidate file, so an asset another item needs is never
// deleted just because that item lives in a different file.
//
// A scan meets hundreds of thousands of names and asks about a handful, so names are only
// appended here (each behind its length) and looked at once, when the lists are filtered.
class TRemainingNames final {
public:
    void Add(const TScriptBlock& block);
    bool Empty() const { return surfaces_.empty() && jpegs_.empty() && bmps_.empty(); }

    // Drops from each list every name a remaining block of the same kind uses; order and
    // duplicates of the other names stay. lists.Previews is not touched.
    void RemoveUsed(TAssetLists& lists) const;

private:
    std::string surfaces_;
    std::string jpegs_;
    std::string bmps_;
};

// The candidate files a scan did not parse because they cannot hold the item's header.
// Their blocks all stay, so their names protect the listed ones; but a scan asks about a
// handful of names, so a file is parsed only when its text holds one of those names still
// undecided, and the check ends once every listed name is known to be used.
//
// Only the files' names are kept: a file is read again, in pieces, when it is checked, so
// the scan never holds the import folder's bytes.
class TUnparsedScripts final {
public:
    // scriptPath is the Windows path error texts name.
    void Keep(std::filesystem::path file, std::string scriptPath);

    // Drops from each list every name a block of a kept file uses, as
    // TRemainingNames::RemoveUsed does; buffer is the one ReadHostBytes reads through. A
    // file that cannot be read raises Platform::EFileError.
    void RemoveUsed(const Platform::TFileSystem& fileSystem, TAssetLists& lists, std::string& buffer) const;

private:
    struct TScript {
        std::filesystem::path File;
        std::string ScriptPath;
    };
    std::vector<TScript> scripts_;
};

} // namespace Removal
