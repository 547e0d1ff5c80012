// SPDX-License-Identifier: MIT
#include "assetdeletion.h"

#include "nameset.h"

#include "hostpath.h"
#include "textutil.h"
#include "treewalk.h"

#include <unordered_map>
#include <unordered_set>

namespace Removal {

namespace {

std::string LowerAsciiCopy(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Platform::LowerAscii(c);
    return lower;
}

// Names come from script files: one that climbs or descends must not reach a file outside
// the surface folder, and one holding a control character (a NUL above all, which would
// end the name early on the host) names no file the planner could have written.
bool IsPlainSurfaceName(std::string_view name)
{
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos
        || Platform::Contains(name, ".."))
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

} // namespace

void DeleteFileInTree(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view fileName)
{
    DeleteFilesInTree(fileSystem, dir, { std::string(fileName) });
}

// One walk of the tree, deleting every file whose name, ASCII letters lower-cased, is one
// of the names (each name once, however often it is listed). A name CP1252 cannot spell
// exactly stands for another file than the one it reads as, so it never matches. Each
// file is deleted relative to the folder the walk holds open.
void DeleteFilesInTree(
    const Platform::TFileSystem& fileSystem, std::string_view dir, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(dir);
    if (!folder.Handle.IsOpen())
        return;
    // Each name once, however often it is listed, before it is lower-cased.
    std::unordered_set<std::string> lowerNames;
    TNameSet distinct(names.size());
    for (const std::string& name : names)
        if (distinct.Insert(name))
            lowerNames.insert(Platform::LowerAscii(name));
    std::string windowsDir(dir);
    if (windowsDir.empty() || windowsDir.back() != '\\')
        windowsDir.push_back('\\');
    std::string lower;
    Platform::WalkTree(std::move(folder.Handle), Platform::Utf8FromPath(folder.HostPath),
        [&](const Platform::TTreeFile& file) {
            if (!file.NameExact)
                return Platform::TWalkStep::Continue;
            lower.assign(file.Name);
            for (char& c : lower)
                c = Platform::LowerAscii(c);
            if (lowerNames.contains(lower)) {
                Platform::TFileRemoval removal;
                removal.Folder = file.Folder;
                removal.EntryName = file.DiskName;
                removal.HostPath = file.HostPath();
                removal.DisplayName.assign(windowsDir).append(file.WindowsSubdir).append(file.Name);
                removal.Role = Platform::TFileRole::Picture;
                fileSystem.RemoveFile(removal);
            }
            return Platform::TWalkStep::Continue;
        });
}

std::vector<int> DeleteSurfaceFiles(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    const std::vector<std::string>& names)
{
    std::vector<int> results(names.size(), kNoSurfaceFile);
    if (names.empty())
        return results;
    const std::string srfDir = std::string(agencyDir) + "Srf\\";
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(srfDir);
    if (!folder.Handle.IsOpen())
        return results;

    // One listing of the folder stands for every lookup: the exact name first, otherwise
    // the first entry equal to it ignoring ASCII case, as a path lookup under Wine finds it.
    std::vector<std::string> entries;
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, std::size_t> firstByLower;
    for (std::string& entry : Platform::ListFolder(folder.Handle)) {
        entries.push_back(std::move(entry));
        exact.insert(entries.back());
        firstByLower.try_emplace(LowerAsciiCopy(entries.back()), entries.size() - 1);
    }

    TNameSet done(names.size());
    std::vector<Platform::TFileRemoval> removals;
    std::vector<std::size_t> removalOf; // the name each removal is for
    std::unordered_set<std::string> scheduled; // disk names of those removals
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (!done.Insert(name) || !IsPlainSurfaceName(name))
            continue; // a name listed again was dealt with the first time
        const std::string utf8 = Platform::Cp1252ToUtf8(name);
        const std::string* diskName = nullptr;
        if (exact.contains(utf8)) {
            diskName = &utf8;
        } else if (const auto found = firstByLower.find(LowerAsciiCopy(utf8)); found != firstByLower.end()) {
            diskName = &entries[found->second];
        }
        // A file another spelling of the name found already goes once: the later name
        // finds nothing, as it would once that file is gone.
        if (!diskName || !scheduled.insert(*diskName).second)
            continue;
        // A directory is no surface file, nor a link that leads nowhere.
        const Platform::TEntryInfo info = Platform::EntryInfo(&folder.Handle, *diskName, true);
        if (!info.Exists() || info.Kind == Platform::TEntryKind::Directory)
            continue;
        Platform::TFileRemoval removal;
        removal.Folder = &folder.Handle;
        removal.EntryName = *diskName;
        removal.HostPath = Platform::JoinHostPath(folder.HostPath, *diskName);
        removal.DisplayName = srfDir + name;
        removal.Role = Platform::TFileRole::Surface;
        removals.push_back(std::move(removal));
        removalOf.push_back(i);
    }
    // All at once, in the names' order: a journal records them in one go.
    const std::vector<bool> removed = fileSystem.RemoveFiles(removals);
    for (std::size_t k = 0; k < removals.size(); ++k)
        results[removalOf[k]] = removed[k] ? kSurfaceDeleted : kSurfaceNotDeleted;
    return results;
}

int DeleteSurfaceFile(
    const Platform::TFileSystem& fileSystem, std::string_view agencyDir, std::string_view name)
{
    return DeleteSurfaceFiles(fileSystem, agencyDir, { std::string(name) }).front();
}

} // namespace Removal
