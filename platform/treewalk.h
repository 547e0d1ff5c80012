#pragma once

// The walk of a picture tree: every entry of a folder in the file system's order, depth
// first, descending only into real folders whose names contain no full stop. Links are
// reported as files and never followed, so a walk cannot loop or leave its tree.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// A file (or link) met by the walk. The views are valid during the visit only.
struct TTreeFile {
    std::string_view Name; // the name in CP1252
    bool NameExact = true; // false when CP1252 cannot spell the disk name
    std::string_view DiskName; // the name on disk
    std::string_view HostDir; // host path of the folder that holds it
    std::string_view WindowsSubdir; // CP1252 path of that folder below the root, each
                                    // component followed by a backslash ("" at the root)

    std::filesystem::path HostPath() const;
};

enum class TWalkStep { Continue, Stop };

// Walks hostRoot; a root that cannot be listed is an empty tree. Subfolders are opened
// relative to their parent without following links. Returns true when visit stopped it.
bool WalkTree(const std::filesystem::path& hostRoot, const std::function<TWalkStep(const TTreeFile&)>& visit);

} // namespace Platform
