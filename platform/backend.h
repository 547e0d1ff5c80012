// SPDX-License-Identifier: MIT
#pragma once

// What the portable files of platform/ and its two back ends share, and the system's part
// of a portable operation that each back end supplies. For platform/ only: the domain
// includes the public headers.

#include "inputfile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct TFileRemoval;
class TWinePrefix;
struct TServerLocations;

namespace Backend {

// WineServerRunning's own look, without a look made ahead (serverlookahead.cpp).
bool LookForWineServer(const TWinePrefix& prefix, const TServerLocations& locations);
// Whether that look may be made before it is asked for: not where it depends on what is
// set later (the planner's folder on Windows).
bool ServerLookMayBeMadeAhead();

// Throws EFileError naming file as the user knows it (DisplayName) with reason, or with
// the text of the errno value err.
[[noreturn]] void FailFile(
    const std::filesystem::path& file, std::string_view displayName, std::string reason);
[[noreturn]] void FailFileErrno(const std::filesystem::path& file, std::string_view displayName, int err);

// Makes the folder of lockFile when it is missing; EFileError naming the folder when it
// cannot be made.
void MakeLockFolder(const std::filesystem::path& lockFile);

// Calls tryLock until it returns true (the lock taken: true) or waitMs milliseconds are
// over (false), running whileWaiting, when given, between the tries. tryLock returns false
// while another process holds the lock and throws for any other failure.
bool PollLock(int waitMs, const std::function<void()>& whileWaiting, const std::function<bool()>& tryLock);

// The system's part of RemovalAllowed, for an entry that exists, is no folder and is not
// read-only: whether the entry's folder lets this process remove it.
bool SystemAllowsRemoval(const TFileRemoval& file);

// How the folder of a drive must exist for ToHostPath to map a path on it.
extern const TExistence kDriveExistence;

// The rest of TWinePrefix::ToHostPath below the folder host of the path's drive (there,
// by kDriveExistence): host with each of names (CP1252) as the disk spells it where it
// exists ignoring case, as written from the first one that does not; nothing for a name
// the system cannot hold.
std::optional<std::filesystem::path> ResolveOnDrive(
    std::filesystem::path host, const std::vector<std::string_view>& names);

} // namespace Backend

} // namespace Platform
