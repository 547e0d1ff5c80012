// SPDX-License-Identifier: MIT
#pragma once

// Value lines: `"name"=` or `@=` and the data in one of Wine's forms, a hex list going on
// over continuation lines that end in '\'. A line Wine cannot parse becomes a value
// without data; the lines a hex list runs through are part of it, whatever they look like.

#include "hivelines.h"
#include "keyvalues.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Hive {

// A value line's parts as parsed, in room reused from value to value.
struct TParsedValue {
    bool Valid = false; // false when Wine rejects the value's name
    std::size_t End = 0; // past the last line the value took
    std::u16string Name;
    std::uint32_t Type = kRegNone;
    std::string Data;
    std::u16string Text; // a text's units, its terminating NUL included
    // The data's bytes: Data's, or where the machine is little-endian a text's units as
    // they stand (UTF-16LE already).
    std::string_view Bytes;
    TByteRange Lines;
};

// Parses the value whose line is `line`, its name starting at file[nameAt] ('"' or '@'),
// consuming the continuation lines of a hex list as Wine does, malformed ones included.
// The parts go into out, whose room is reused from value to value.
void ParseValueAt(std::string_view file, const TLine& line, std::size_t nameAt, TParsedValue& out);

struct TSectionEnd {
    std::size_t End = 0; // begin of the next section line, the file's end, or where to go on
    bool Complete = true; // false: stopped at the end of what shows, with more to come
};

// Decodes one section's values from pos (the line after its header, or where an earlier
// call stopped) to the next '[' line; base is added to the values' line ranges (the
// file's offset of file[0]). With more of the file to come, it stops before a value that
// reaches the end of what shows, since that one may go on past it.
TSectionEnd ParseSection(std::string_view file, std::size_t pos, TKeyValues& values, std::size_t base,
    bool more, TParsedValue& scratch);

// Whether the line after this one could be the continuation of a hex list: only a hex
// list's value line (its type reads "hex") or a continuation line (hex digits or the
// backslash first) can go on, and only through a backslash.
bool MayContinueNext(std::string_view file, const TLine& line);

// The first of the lines before lineBegin (a line's begin) that a hex list might run through
// into it: back over every line that may continue into the next, not before dataBegin.
std::size_t ContinuedRunStart(std::string_view file, std::size_t lineBegin, std::size_t dataBegin);

// Whether the '[' line at lineBegin opens a section, or is swallowed by a hex list
// before it: walks back to a line that surely ends any list (not before dataBegin, with
// inKey telling whether a key is open there), then reads forward exactly.
bool IsRealSectionLine(std::string_view file, std::size_t lineBegin, std::size_t dataBegin, bool inKey);

} // namespace Hive
