// SPDX-License-Identifier: MIT
#pragma once

// The preview pictures of the Agency directory's JPG\ and BMP\ trees, found in one walk of
// each, so that a command about many items does not walk the trees once per item. Lookups
// give what the window's preview search gives.

#include "installation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Cli {

// The search prefixes of a set of items, to test file names against: a name is tried
// only at the full stops where a prefix of some item's length would end.
class TPreviewPrefixes final {
public:
    explicit TPreviewPrefixes(const std::vector<TListedItem>& items);

    // Calls visit with each prefix that fileName is a preview name for.
    void ForEachMatch(std::string_view fileName, const std::function<void(const std::string&)>& visit) const;
    bool Matches(std::string_view fileName) const;

private:
    bool Contains(std::string_view prefix) const;

    // The prefixes' texts one after another, and where each is, sorted by text without
    // repeats: a few bytes a prefix beyond its text, however many items there are.
    std::string texts_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> prefixes_; // (begin, size) in texts_
    std::vector<bool> lengths_;
};

class TPreviewIndex final {
public:
    // Indexes the previews of items only, so that a tree of oddly named files cannot make
    // the index large.
    TPreviewIndex(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
        const std::vector<TListedItem>& items);

    // Every preview file for the search prefix (Catalogue::PreviewPrefix), JPG\ first,
    // each tree in its walk order, as Windows paths.
    std::vector<std::string> FilesFor(std::string_view prefix) const;

    // What the window shows for the item: the first file of the window's search order.
    std::string PreviewOf(const TListedItem& item) const;

    // Every search prefix the window tries for the item.
    static std::vector<std::string> PrefixesOf(const TListedItem& item);

private:
    // prefix -> files, one map per tree.
    std::unordered_map<std::string, std::vector<std::string>> jpg_;
    std::unordered_map<std::string, std::vector<std::string>> bmp_;
};

} // namespace Cli
