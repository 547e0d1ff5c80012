// SPDX-License-Identifier: MIT
#pragma once

// The walk of a picture tree: every entry of a folder in the file system's order, depth
// first, descending only into real folders whose names contain no full stop. Links are
// reported as files and never followed, so a walk cannot loop or leave its tree.
//
// The walk keeps its path on a heap stack, not the call stack, so a folder chain of any
// depth is walked. At most MaxOpenFolders folders are open at a time: a folder whose
// descriptor has to go first reads its remaining entries into memory and is opened again
// (below its nearest open ancestor, without following links, checked to be the same
// folder) when the walk needs it. No folder is skipped for lack of descriptors.

#include "folderhandle.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// A file (or link) met by the walk. The views are valid during the visit only.
struct TTreeFile {
    std::string_view Name; // the name in CP1252
    bool NameExact = true; // false when CP1252 cannot spell the disk name
    std::string_view DiskName; // the name on disk (UTF-8, hostpath.h)
    std::string_view HostDir; // host path of the folder that holds it (UTF-8)
    std::string_view WindowsSubdir; // CP1252 path of that folder below the root, each
                                    // component followed by a backslash ("" at the root)
    const TFolderHandle* Folder = nullptr; // the folder that holds it, as the walk opened
                                           // it: delete relative to it; null for a file
                                           // listed on another thread (Threads > 1)

    std::filesystem::path HostPath() const;
};

enum class TWalkStep { Continue, Stop };

// The most folders a walk keeps open by default: a tree deeper than that costs one
// reopening of the path per this many levels on the way back up.
inline constexpr std::size_t kMaxWalkFolders = 256;

struct TWalkOptions {
    // The root included; at least 2. 0: kMaxWalkFolders, or a quarter of the process's
    // descriptor limit when that is less.
    std::size_t MaxOpenFolders = 0;
    // The threads the walk runs on, the calling one included. Above 1, Threads - 1 workers
    // list the root's subfolders ahead (the Linux back end; the Windows one walks on the
    // calling thread alone), and the calling thread hands what they listed to the visitor
    // in the walk's order: the files, their order and where the walk stops are those of a
    // walk on one thread. The MaxOpenFolders budget is shared among them. For lookups only:
    // files listed ahead come without their Folder.
    std::size_t Threads = 1;
};

using TTreeVisitor = std::function<TWalkStep(const TTreeFile&)>;

// Walks the folder root (opened by the caller; hostRoot is its host path in UTF-8, for
// HostDir).
// Returns true when visit stopped it. A subfolder that vanishes or is swapped for
// something else while the walk is in it is passed over from that point. Raises
// EFileError only when no descriptor can be had even with all others closed.
bool WalkTree(TFolderHandle root, std::string hostRoot, const TTreeVisitor& visit, TWalkOptions options = {});

// Walks hostRoot, opened as given (links in the path followed); a root that cannot be
// listed is an empty tree.
bool WalkTree(const std::filesystem::path& hostRoot, const TTreeVisitor& visit);

} // namespace Platform
