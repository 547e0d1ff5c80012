#include "assetdeletion.h"

#include "direnum.h"
#include "textutil.h"

#include <algorithm>

namespace Removal {

namespace {

// Depth first in the file system's order; a directory with a full stop in its name is
// not entered. Only real directories are: the enumeration reports links as files.
template <typename TMatch>
void DeleteMatching(const std::filesystem::path& hostDir, const TMatch& matches, std::string& lower)
{
    Platform::TDirEnumeration entries(hostDir, "*.*", false);
    Platform::TSearchRec rec;
    while (entries.Next(rec)) {
        if (rec.Directory) {
            if (rec.Name.find('.') == std::string::npos)
                DeleteMatching(rec.HostPath, matches, lower);
            continue;
        }
        // A name CP1252 cannot spell stands for a different file than the one it reads as.
        if (!rec.NameExact)
            continue;
        lower.resize(rec.Name.size());
        std::transform(rec.Name.begin(), rec.Name.end(), lower.begin(),
                       [](char c) { return Platform::LowerAscii(c); });
        if (matches(lower))
            Platform::HostDeleteFile(rec.HostPath);
    }
}

} // namespace

void DeleteFileInTree(const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view fileName)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return;
    const std::string wanted = Platform::LowerAscii(fileName);
    std::string lower;
    DeleteMatching(*hostDir, [&wanted](const std::string& name) { return name == wanted; }, lower);
}

void DeleteFilesInHostTree(const std::filesystem::path& hostDir, const std::unordered_set<std::string>& lowerNames)
{
    if (lowerNames.empty())
        return;
    std::string lower;
    DeleteMatching(hostDir, [&lowerNames](const std::string& name) { return lowerNames.contains(name); }, lower);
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
