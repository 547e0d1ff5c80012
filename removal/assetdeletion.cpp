#include "assetdeletion.h"

#include "textutil.h"
#include "treewalk.h"

#include <unordered_set>

namespace Removal {

void DeleteFileInTree(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view fileName)
{
    DeleteFilesInTree(fileSystem, dir, { std::string(fileName) });
}

// One walk of the tree, deleting every file whose name, ASCII letters lower-cased, is one
// of the names. A name CP1252 cannot spell exactly stands for another file than the one it
// reads as, so it never matches.
void DeleteFilesInTree(
    const Platform::TFileSystem& fileSystem, std::string_view dir, const std::vector<std::string>& names)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir || names.empty())
        return;
    std::string windowsDir(dir);
    if (!windowsDir.empty() && windowsDir.back() != '\\')
        windowsDir += '\\';
    std::unordered_set<std::string> lowerNames;
    for (const std::string& name : names)
        lowerNames.insert(Platform::LowerAscii(name));
    std::string lower;
    Platform::WalkTree(*hostDir, [&](const Platform::TTreeFile& file) {
        if (!file.NameExact)
            return Platform::TWalkStep::Continue;
        lower.assign(file.Name);
        for (char& c : lower)
            c = Platform::LowerAscii(c);
        if (lowerNames.contains(lower)) {
            Platform::TFileRemoval removal;
            removal.HostPath = file.HostPath();
            removal.EntryName = removal.HostPath.string();
            removal.DisplayName = windowsDir + std::string(file.WindowsSubdir) + std::string(file.Name);
            removal.Role = Platform::TFileRole::Picture;
            fileSystem.RemoveFile(removal);
        }
        return Platform::TWalkStep::Continue;
    });
}

int DeleteSurfaceFile(
    const Platform::TFileSystem& fileSystem, std::string_view agencyDir, std::string_view name)
{
    // Names come from script files: one that climbs or descends must not reach a file
    // outside the surface folder.
    if (name.find_first_of("\\/:") != std::string_view::npos || Platform::Contains(name, ".."))
        return kNoSurfaceFile;
    const std::string path = std::string(agencyDir) + "Srf\\" + std::string(name);
    const auto hostFile = fileSystem.ToHostPath(path);
    if (!hostFile || !Platform::HostFileExists(*hostFile))
        return kNoSurfaceFile;
    Platform::TFileRemoval removal;
    removal.EntryName = hostFile->string();
    removal.HostPath = *hostFile;
    removal.DisplayName = path;
    removal.Role = Platform::TFileRole::Surface;
    return fileSystem.RemoveFile(removal) ? kSurfaceDeleted : kSurfaceNotDeleted;
}

} // namespace Removal
