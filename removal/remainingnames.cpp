#include "remainingnames.h"

namespace Removal {

namespace {

void EraseUsed(std::vector<std::string>& list, const std::unordered_set<std::string>& used)
{
    if (!used.empty())
        std::erase_if(list, [&used](const std::string& name) { return used.contains(name); });
}

} // namespace

void TRemainingNames::Add(const TScriptBlock& block)
{
    Surfaces.insert(block.SurfaceNames.begin(), block.SurfaceNames.end());
    Jpegs.insert(block.JpegNames.begin(), block.JpegNames.end());
    Bmps.insert(block.BmpNames.begin(), block.BmpNames.end());
}

void TRemainingNames::RemoveUsed(std::vector<std::string>& surfaceList, std::vector<std::string>& jpegList,
                                 std::vector<std::string>& bmpList) const
{
    EraseUsed(surfaceList, Surfaces);
    EraseUsed(jpegList, Jpegs);
    EraseUsed(bmpList, Bmps);
}

} // namespace Removal
