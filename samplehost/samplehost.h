// SPDX-License-Identifier: MIT
#pragma once

// Writes a Plansmith installation into a Wine prefix: user.reg with the planner's keys,
// dosdevices/c: -> ../drive_c, the import folder with its script files, and the Agency
// trees JPG\, BMP\ and Srf\ with pictures and surface files. The demo's data and the
// tests' fixture.

#include "plannerkeys.h"
#include "sampleitem.h"
#include "sampleoptions.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace SampleHost {

inline constexpr std::string_view kDirectoriesKey = Host::kDirectoriesKey;
inline constexpr std::string_view kFurnitureKey = Host::kFurnitureKey;
inline constexpr std::string_view kGadgetKey = Host::kGadgetsKey;

// What was written, so that tests can say exactly what a deletion must remove and keep.
struct TSampleHost {
    std::filesystem::path Root; // the prefix (WINEPREFIX)
    std::filesystem::path UserHive; // Root/user.reg
    std::filesystem::path DriveC; // Root/drive_c
    // The registered directories as Windows paths (CP1252) and where they lie on disk.
    std::string PathNameValue;
    std::string ImportValue;
    std::string AgencyValue;
    std::filesystem::path ImportDir;
    std::filesystem::path AgencyDir;
    bool HasInstallation = true;
    // Furniture first, then gadgets, each in the order written to the hive.
    std::vector<TSampleItem> Items;
    // Files no deletion of any item may remove or change: script files that are not
    // candidates, copies of asset names in dotted subfolders and in Srf\ subfolders.
    std::vector<std::filesystem::path> Untouchable;
    // Every regular file written below the prefix, user.reg included.
    std::size_t FileCount = 0;
};

// Writes into folder (created when missing; must be empty or absent). Raises
// std::runtime_error when something cannot be written.
TSampleHost WriteSampleHost(const std::filesystem::path& folder, const TSampleOptions& options = {});

// The item with that value name; raises std::out_of_range when there is none.
const TSampleItem& FindItem(const TSampleHost& host, std::string_view valueName);

// The files a deletion of the item removes (its assets not shared), and those it keeps.
std::vector<std::filesystem::path> FilesRemovedWith(const TSampleItem& item);
std::vector<std::filesystem::path> FilesKeptWith(const TSampleItem& item);

} // namespace SampleHost
