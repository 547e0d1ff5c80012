#pragma once

#include "scriptblock.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace Removal {

// The names that blocks staying in the script files still use, kind by kind. A scan
// gathers them from every candidate file, so an asset another item needs is never
// deleted just because that item lives in a different file.
struct TRemainingNames {
    std::unordered_set<std::string> Surfaces;
    std::unordered_set<std::string> Jpegs;
    std::unordered_set<std::string> Bmps;

    void Add(const TScriptBlock& block);

    // Drops from each list every name a remaining block uses; order and duplicates of the
    // other names stay.
    void RemoveUsed(std::vector<std::string>& surfaceList, std::vector<std::string>& jpegList,
                    std::vector<std::string>& bmpList) const;
};

} // namespace Removal
