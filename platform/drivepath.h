// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace Platform {

// An absolute Windows path split into its drive and components.
struct TDrivePath {
    char Drive = 0; // lower case
    std::vector<std::string_view> Names; // the components, in CP1252
};

// "X:\a\b" (either separator, runs of them allowed, a trailing one too) split into its
// drive and components. Relative, empty, UNC and drive-less paths, and paths with "." or
// ".." components, name nothing, so nothing resolves against the current directory or
// climbs out of its drive.
std::optional<TDrivePath> SplitDrivePath(std::string_view windowsPath);

} // namespace Platform
