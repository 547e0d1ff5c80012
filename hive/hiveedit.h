// SPDX-License-Identifier: MIT
#pragma once

// Editing a hive as Wine would have saved it: a value's lines cut out or put back, every
// other byte kept.

#include "keyvalues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Hive {

// Where a value's lines go back into a hive so that the file reads as Wine would have
// saved it: keys in tree order (components compared ignoring case, a parent before its
// children), values sorted by name ignoring case, shorter first on a common start. The
// value's own name is read from its first line. Returns the file with the lines in place;
// when the key has no section of its own, one is made ("[path] seconds" and "#time=") at
// its place among the others. Nothing when the file cannot be parsed or the value is
// already there.
std::optional<std::string> WithValueLines(
    std::string_view file, std::u16string_view keyPath, std::string_view lines, std::uint64_t unixSeconds);

// The name a value line starts with ("@" is the default value: empty); nothing when the
// line is no value line.
std::optional<std::u16string> ValueLineName(std::string_view lines);

// The file with the given ranges cut out (ranges may come in any order, not overlapping).
std::string WithoutRanges(std::string_view file, std::vector<TByteRange> ranges);

// Whether cutting out one of a value's line ranges, as a lookup gave them, provably leaves
// a file that reads as before without the value, so that the result needs no parse of its
// own. Whether a line goes on into the next depends on that line alone; the line before
// the range did not go on into the value's first line, so it does not go on into the line
// after the range either, and every other line keeps its meaning. What is checked is that
// the range still holds what the lookup saw: cut is the byte before the range followed by
// the range's bytes, which must begin a line ('\n' before it), end one ('\n' last, or
// the file ends with it: atEnd) and start with a value line of that name.
bool IsValueCut(std::string_view cut, bool atEnd, std::u16string_view name);

} // namespace Hive
