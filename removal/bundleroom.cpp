// SPDX-License-Identifier: MIT
#include "bundleroom.h"

#include "entryops.h"
#include "fileerror.h"
#include "folderhandle.h"

#include <string>

namespace Removal {

namespace {

// The manifest and its atomic save (the old one stays until the new one is in place):
// a few hundred bytes an entry, twice, and a margin for the file system's own blocks.
constexpr std::uint64_t kManifestRoomPerEntry = 2048;
constexpr std::uint64_t kMargin = std::uint64_t { 256 } << 10;

std::uint64_t MovedBytes(const std::filesystem::path& root, const std::filesystem::path& file)
{
    if (Platform::SameFileSystem(root, file.parent_path()))
        return 0;
    return Platform::PathInfo(file).Size;
}

} // namespace

std::uint64_t BundleBytesNeeded(const std::filesystem::path& root, const TDeletionPlan& plan)
{
    std::uint64_t need = kMargin;
    std::uint64_t entries = 1;
    for (const TPlannedScript& script : plan.Scripts) {
        ++entries;
        if (script.Action == TPlannedScript::TAction::Rewrite) {
            std::uint64_t size = Platform::PathInfo(script.HostPath, true).Size;
            if (size == 0)
                for (std::size_t i = 0; i < script.OldLines.size(); ++i)
                    size += script.OldLines[i].size() + 2;
            need += size;
        } else {
            need += MovedBytes(root, script.HostPath);
        }
    }
    if (!plan.StopsAfterScan) {
        for (const TPlannedFile& file : plan.Files) {
            if (file.Refused)
                continue;
            ++entries;
            need += MovedBytes(root, file.HostPath);
        }
    }
    return need + entries * kManifestRoomPerEntry;
}

void CheckBundleRoom(const std::filesystem::path& root, const TDeletionPlan& plan)
{
    const auto free = Platform::FreeBytes(root);
    if (!free)
        return;
    const std::uint64_t need = BundleBytesNeeded(root, plan);
    if (*free < need)
        throw Platform::EFileError(root.string(),
            "no room for the restore bundle: " + std::to_string(need) + " bytes needed, "
                + std::to_string(*free) + " free; nothing was changed");
}

void CheckBundleRoom(const Platform::TFileSystem& fileSystem, const TDeleteRequest& request)
{
    if (request.BundleRoot.empty())
        return;
    bool sameDisk = true;
    for (const std::string& dir : { request.ImportDir, request.AgencyDir }) {
        const auto host = fileSystem.ToHostPath(dir);
        if (host && !Platform::SameFileSystem(request.BundleRoot, *host))
            sameDisk = false;
    }
    // On one disk the files are renamed into the bundle: the script files' originals,
    // which the run's other checks count, are all it writes.
    if (sameDisk)
        return;
    TPlanRecorder recorder(fileSystem);
    CheckBundleRoom(request.BundleRoot, PlanDeletion(recorder, request));
}

} // namespace Removal
