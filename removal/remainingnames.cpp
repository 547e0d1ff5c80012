#include "remainingnames.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Removal {

namespace {

void AppendAll(std::string& store, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        // Stored names are cut to kMaxNameLength, so one byte holds the length; a longer
        // name set by hand is cut the same way here.
        const std::size_t length = std::min(name.size(), kMaxNameLength);
        store.push_back(static_cast<char>(length));
        store.append(name, 0, length);
    }
}

void EraseUsed(std::vector<std::string>& list, const std::string& store)
{
    if (list.empty() || store.empty())
        return;
    std::unordered_set<std::string_view> wanted(list.begin(), list.end());
    std::unordered_set<std::string_view> used;
    for (std::size_t pos = 0; pos < store.size();) {
        const auto length = static_cast<unsigned char>(store[pos]);
        const std::string_view name(store.data() + pos + 1, length);
        if (wanted.contains(name))
            used.insert(name);
        pos += 1 + length;
    }
    if (!used.empty())
        std::erase_if(list, [&used](const std::string& name) { return used.contains(name); });
}

} // namespace

void TRemainingNames::Add(const TScriptBlock& block)
{
    AppendAll(surfaces_, block.SurfaceNames);
    AppendAll(jpegs_, block.JpegNames);
    AppendAll(bmps_, block.BmpNames);
}

void TRemainingNames::RemoveUsed(TAssetLists& lists) const
{
    EraseUsed(lists.Surfaces, surfaces_);
    EraseUsed(lists.Jpegs, jpegs_);
    EraseUsed(lists.Bmps, bmps_);
}

} // namespace Removal
