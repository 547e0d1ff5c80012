// SPDX-License-Identifier: MIT
#pragma once

// The preview pictures of the Agency directory's JPG\ and BMP\ trees, found in one walk of
// each, so that a command about many items does not walk the trees once per item. Lookups
// give what the window's preview search gives.

#include "installation.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Cli {

class TPreviewIndex final {
public:
    TPreviewIndex(const Platform::TFileSystem& fileSystem, std::string_view agencyDir);

    // Every preview file for the search prefix (Catalogue::PreviewPrefix), JPG\ first,
    // each tree in its walk order, as Windows paths.
    std::vector<std::string> FilesFor(std::string_view prefix) const;

    // What the window shows for the item: the first file of the window's search order.
    std::string PreviewOf(const TListedItem& item) const;

    // Every search prefix the window tries for the item.
    static std::vector<std::string> PrefixesOf(const TListedItem& item);

    // Every search prefix for which fileName is a preview name.
    static std::vector<std::string> PrefixesOfFile(std::string_view fileName);

private:
    // prefix -> files, one map per tree.
    std::unordered_map<std::string, std::vector<std::string>> jpg_;
    std::unordered_map<std::string, std::vector<std::string>> bmp_;
};

} // namespace Cli
