// SPDX-License-Identifier: MIT
#pragma once

// Finding the Wine prefixes of the current user: the places where plain Wine, winetricks,
// Bottles, Lutris, Heroic, PlayOnLinux, Steam's Proton and CrossOver keep them, and whether each
// one holds the planner. Only reads; a file that cannot be read or parsed is passed over.

#include "inputfile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Discovery {

enum class TManager { Wine, Winetricks, Bottles, Lutris, Heroic, PlayOnLinux, Steam, CrossOver };

// The manager's own name, as its users know it ("Bottles", "Steam").
const char* ManagerName(TManager manager);

// What a candidate's user.reg says about the planner.
enum class TPlannerState {
    Installed, // the planner's Directories key with the values Zorvik needs
    NotInstalled, // a Wine hive without them
    HiveUnreadable, // user.reg cannot be read, or is no regular file
    HiveBroken, // not a hive Wine would load
    HiveTooLarge, // larger than any hive Wine writes for a user
};

// A folder that holds a user.reg, found at one of the managers' places.
struct TCandidate {
    TManager Manager = TManager::Wine;
    // The bottle's, game's or folder's name, UTF-8, control characters replaced by '?'.
    std::string Name;
    std::filesystem::path Path;
    TPlannerState State = TPlannerState::NotInstalled;

    bool HoldsPlanner() const { return State == TPlannerState::Installed; }
    bool operator==(const TCandidate&) const = default;
};

// A folder that was looked at (whether it exists or not), for telling the user where.
struct TSearchedPlace {
    TManager Manager = TManager::Wine;
    std::filesystem::path Path;
};

// The folders the search starts from.
struct THome {
    std::filesystem::path Home;
    std::filesystem::path DataHome; // $XDG_DATA_HOME, by default <Home>/.local/share
    std::filesystem::path ConfigHome; // $XDG_CONFIG_HOME, by default <Home>/.config

    // $HOME (or the user's entry in the password database); the XDG variables when they
    // hold absolute paths, as the XDG rules ask, their defaults otherwise.
    static THome FromEnvironment();
    static THome Below(std::filesystem::path home);
};

struct TDiscovery {
    // In the order of the places, each folder's entries by name; a folder that is found
    // twice (through a link, or named by two places) is listed once, at its first place.
    std::vector<TCandidate> Candidates;
    std::vector<TSearchedPlace> Searched;

    std::vector<TCandidate> WithPlanner() const;
};

// A user.reg larger than this is not read (the hive reader's own limit): Wine's user
// hives stay far below it.
inline constexpr std::uintmax_t kMaxHiveBytes = Platform::kMaxInputFileSize;

TDiscovery DiscoverPrefixes(const THome& home);

// What the prefix's user.reg says about the planner (read only, with the hive reader).
TPlannerState CheckPrefix(const std::filesystem::path& prefix);

} // namespace Discovery
