// SPDX-License-Identifier: MIT
#pragma once

// Whether a wineserver runs for a prefix. While one runs, Wine holds the prefix's registry
// in memory and writes it back when the server exits, so any change made to user.reg in
// the meantime is lost.
//
// The server names its folder server-<dev>-<inode> after the prefix folder (lower-case
// hex), which identifies the prefix whatever environment the server was started in. It
// works in that folder, so a process with it as working directory is a live server, even
// inside a sandbox whose /tmp is private; the lock the server holds on the folder's "lock"
// file is the second sign, looked for in every place a server of the current user puts
// its folder.

#include "wineprefix.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Where wineserver keeps its per-prefix folders.
inline constexpr const char* kServerTmpRoot = "/tmp";

// The places the probe looks in. Tests point them into a temporary folder.
struct TServerLocations {
    std::filesystem::path TmpRoot = kServerTmpRoot;
    std::optional<std::filesystem::path> TmpDir; // $TMPDIR, when set
    std::filesystem::path ProcRoot = "/proc";

    TServerLocations() = default;
    // Only the tmp root given: no $TMPDIR, the real /proc.
    TServerLocations(std::filesystem::path tmpRoot); // NOLINT(google-explicit-constructor)
    // /tmp, $TMPDIR (unset or empty: none) and /proc.
    static TServerLocations FromEnvironment();

    bool operator==(const TServerLocations&) const = default;
};

// Which sign of a live server was found.
enum class TServerSign {
    None,
    WorkingDirectory, // a process of the current user works in the server folder
    UserLock, // a live lock in <TmpRoot>/.wine-<uid>/
    NamedLock, // a live lock in <TmpRoot>/<name>/, name from <prefix>/wineserver
    TmpDirNamedLock, // a live lock in <TmpDir>/<name>/
    TmpDirUserLock, // a live lock in <TmpDir>/.wine-<uid>/
};

struct TServerProbe {
    TServerSign Sign = TServerSign::None;
    std::string Where; // the process ("pid 123: <cwd>") or the server folder that showed it
};

// Every sign, the surest first: one pass over <ProcRoot>, then the lock files. A folder
// with "socket" but no live lock is what a killed server leaves behind: not live.
TServerProbe ProbeWineServer(const TWinePrefix& prefix, const TServerLocations& locations);

// The probe's finding as one line, for debugging ("not running", "working directory: ...").
std::string DescribeServerProbe(const TServerProbe& probe);

// Whether the host holds the registry now, so that a change made meanwhile would be lost
// or would race it. Linux: a wineserver runs for the prefix. Windows, where no server
// holds the registry: the planner runs, that is, a process whose executable lies inside
// the planner's program folder as SetHostProgramFolder last gave it (none given, or a
// relative one: nothing counts as running). On Linux the signs of ProbeWineServer, the
// lock files first, as they are the cheaper look.
bool WineServerRunning(
    const TWinePrefix& prefix, const TServerLocations& locations = TServerLocations::FromEnvironment());

// For a command that only reads (a plan): the look WineServerRunning makes for prefix
// and locations starts at once on a thread of its own, alongside the command's reading
// (the pass over every process takes a millisecond or more). While the object lives,
// WineServerRunning for that prefix and those places gives what that look found, at a
// moment between the object's making and the first question, waiting for it the first
// time. One at a time: a second one made while another lives, one without a thread to be
// had, or one where the look depends on what is set later (Windows), changes nothing.
class TServerLookAhead final {
public:
    explicit TServerLookAhead(
        const TWinePrefix& prefix, const TServerLocations& locations = TServerLocations::FromEnvironment());
    ~TServerLookAhead();
    TServerLookAhead(const TServerLookAhead&) = delete;
    TServerLookAhead& operator=(const TServerLookAhead&) = delete;

    struct TImpl;

private:
    std::unique_ptr<TImpl> impl_;
};

// The planner's program folder (its PathName, a CP1252 Windows path), given once the
// planner's directories are read. Only Windows looks at it (WineServerRunning).
void SetHostProgramFolder(std::string_view folder);

// The server folder's name for the prefix, or nothing when the prefix folder is missing.
std::optional<std::string> ServerFolderName(const TWinePrefix& prefix);

} // namespace Platform
