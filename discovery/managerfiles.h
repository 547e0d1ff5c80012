// SPDX-License-Identifier: MIT
#pragma once

// The few values Zorvik reads from the data files of Wine managers. Each takes the file's
// text and returns nothing when the file is broken or lacks the value.
//
// The YAML files (Lutris' game files, Bottles' bottle.yml and data.yml) are written by
// Python's YAML dumpers, which quote, escape and fold strings as they see fit (a name with
// a colon or an umlaut comes out quoted with escapes, a long path may be folded), so they
// are read with yaml-cpp, a complete parser with a nesting limit, rather than by hand.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Discovery {

// The "path" of every library in Steam's libraryfolders.vdf (both the current form, one
// block per library, and the older one, "1" "/path").
std::vector<std::filesystem::path> SteamLibraryPaths(std::string_view vdf);

// The "name" of an app manifest (steamapps/appmanifest_<id>.acf).
std::optional<std::string> SteamAppName(std::string_view acf);

// The game: prefix: of a Lutris game file.
std::optional<std::string> LutrisGamePrefix(std::string_view yml);

// The Name: of a Bottles bottle.yml.
std::optional<std::string> BottleName(std::string_view yml);

// The custom_bottles_path: of Bottles' data.yml, when one is set.
std::optional<std::string> BottlesCustomPath(std::string_view yml);

// The "winePrefix" of each game in a Heroic per-game settings file
// (GamesConfig/<app>.json: { "<app>": { "winePrefix": "...", ... } }), in the file's order.
std::vector<std::string> HeroicWinePrefixes(std::string_view json);

} // namespace Discovery
