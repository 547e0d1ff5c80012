#include "assetdeletion.h"

#include "textutil.h"
#include "treewalk.h"

namespace Removal {

namespace {

// One walk of the tree, deleting every file whose name, ASCII letters lower-cased,
// matches. A name CP1252 cannot spell exactly stands for another file than the one it
// reads as, so it never matches.
template <typename TMatch>
void DeleteMatchingBelow(const std::filesystem::path& hostDir, const TMatch& matches)
{
    std::string lower;
    Platform::WalkTree(hostDir, [&](const Platform::TTreeFile& file) {
        if (!file.NameExact)
            return Platform::TWalkStep::Continue;
        lower.assign(file.Name);
        for (char& c : lower)
            c = Platform::LowerAscii(c);
        if (matches(lower))
            Platform::HostDeleteFile(file.HostPath());
        return Platform::TWalkStep::Continue;
    });
}

} // namespace

void DeleteFileInTree(const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view fileName)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return;
    const std::string wanted = Platform::LowerAscii(fileName);
    DeleteMatchingBelow(*hostDir, [&wanted](const std::string& name) { return name == wanted; });
}

void DeleteFilesInHostTree(const std::filesystem::path& hostDir, const std::unordered_set<std::string>& lowerNames)
{
    if (lowerNames.empty())
        return;
    DeleteMatchingBelow(hostDir, [&lowerNames](const std::string& name) { return lowerNames.contains(name); });
}

void DeleteFilesInTree(const Platform::TFileSystem& fileSystem, std::string_view dir,
                       const std::vector<std::string>& names)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return;
    std::unordered_set<std::string> lowerNames;
    for (const std::string& name : names)
        lowerNames.insert(Platform::LowerAscii(name));
    DeleteFilesInHostTree(*hostDir, lowerNames);
}

int DeleteSurfaceFile(const Platform::TFileSystem& fileSystem, std::string_view agencyDir, std::string_view name)
{
    // Names come from script files: one that climbs or descends must not reach a file
    // outside the surface folder.
    if (name.find_first_of("\\/:") != std::string_view::npos || Platform::Contains(name, ".."))
        return kNoSurfaceFile;
    const std::string path = std::string(agencyDir) + "Srf\\" + std::string(name);
    const auto hostFile = fileSystem.ToHostPath(path);
    if (!hostFile || !Platform::HostFileExists(*hostFile))
        return kNoSurfaceFile;
    return Platform::HostDeleteFile(*hostFile) ? kSurfaceDeleted : kSurfaceNotDeleted;
}

} // namespace Removal
