// SPDX-License-Identifier: MIT
#pragma once

// A unified diff of two versions of a script file, as `diff -u` shows it.

#include <cstddef>
#include <string>
#include <vector>

namespace Cli {

// One edit script line: a line of both versions, or one only the old or the new holds.
struct TDiffLine {
    enum class TOp { Same, Removed, Added } Op = TOp::Same;
    std::size_t OldIndex = 0; // valid for Same and Removed
    std::size_t NewIndex = 0; // valid for Same and Added
};

// The shortest edit script (Myers) between oldLines and newLines. The work grows with the
// number of differences D as O((N+M)·D) and its memory as O(D²), so past maxDifferences
// the part between the common head and tail is given as removed-then-added whole.
std::vector<TDiffLine> DiffLines(const std::vector<std::string>& oldLines,
    const std::vector<std::string>& newLines, std::size_t maxDifferences = 2000);

// The diff as text with context lines around each change, "@@ -a,b +c,d @@" hunks and
// the given file labels; empty when the versions are equal. Lines are given as they
// are: the caller prepares them for the reader.
std::string UnifiedDiff(const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
    const std::string& oldLabel, const std::string& newLabel, std::size_t context = 3);

} // namespace Cli
