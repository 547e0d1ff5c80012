#pragma once

#include "scriptblock.h"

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

} // namespace Removal
