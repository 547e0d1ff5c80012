// SPDX-License-Identifier: MIT
#pragma once

// Lines and section lines of a hive. Wine reads the file line by line (fgets, the '\n'
// and one '\r' before it stripped); a line whose first character after blanks is '['
// opens a key, "[path] seconds", the path read as a quoted run up to the first unescaped
// ']'.

#include "hivechars.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace Hive {

inline constexpr std::string_view kHeaderLine = "WINE REGISTRY Version 2";

// One physical line: content is [Begin, ContentEnd), End is past the '\n'.
struct TLine {
    std::size_t Begin = 0;
    std::size_t ContentEnd = 0;
    std::size_t End = 0;
};

// Wine reads lines with fgets and strips the '\n' and one '\r' before it.
inline TLine LineAt(std::string_view file, std::size_t begin)
{
    TLine line { begin, file.size(), file.size() };
    const void* nl = std::memchr(file.data() + begin, '\n', file.size() - begin);
    if (nl) {
        line.ContentEnd = static_cast<std::size_t>(static_cast<const char*>(nl) - file.data());
        line.End = line.ContentEnd + 1;
        if (line.ContentEnd > begin && file[line.ContentEnd - 1] == '\r')
            --line.ContentEnd;
    }
    return line;
}

// Begin of the line that ends at end (just past its '\n', or the file's end).
inline std::size_t LineStartBefore(std::string_view file, std::size_t end)
{
    std::size_t k = end;
    if (k > 0 && file[k - 1] == '\n')
        --k;
    const std::size_t nl = file.substr(0, k).rfind('\n');
    return nl == std::string_view::npos ? 0 : nl + 1;
}

inline std::string_view Content(std::string_view file, const TLine& line)
{
    return file.substr(line.Begin, line.ContentEnd - line.Begin);
}

// Whether s[q] stands at a line's beginning after blanks only, looking no further back
// than from: at from itself, it does when a '\n' (or nothing) lies before it.
inline bool AtLineStart(std::string_view s, std::size_t from, std::size_t q)
{
    while (q > from && IsBlank(static_cast<unsigned char>(s[q - 1])))
        --q;
    return q == 0 || s[q - 1] == '\n';
}

// The first ']' at or after p, on the line p is on, that no backslash escapes; npos when
// the line ends first (or a NUL, which ends it for wineserver). A run of backslashes before
// it escapes it when the run is odd.
std::size_t FindSectionEnd(std::string_view s, std::size_t p);

// A key path in comparable form: case folded, runs of '\' as one, no trailing '\'.
// False for a path Wine refuses (one that starts with '\').
bool CanonicalPath(std::u16string_view path, std::u16string& out);

// What a section line's path is to a key looked for.
enum class TPathMatch {
    None,
    Exact, // the key itself
    Parent, // one of its subkeys: the key exists even without a section of its own
};

struct THeader {
    bool Valid = false; // a section Wine makes a key of
    TPathMatch Match = TPathMatch::None;
};

// Reads a section line's path (from s[p], after the '[') against the canonical target,
// decoding only as far as it still matches: most sections differ from the target early.
THeader ReadHeader(std::string_view s, std::size_t p, const std::u16string& target);

// From q on (q at or after p), 16 bytes at a time: the first '[' that begins a line after
// blanks only (a section line's), or the first NUL, whichever comes first; npos when there
// is neither. Blanks before p count only when a '\n' lies before p: p is a line's
// beginning or a byte no blank is.
std::size_t FindSectionStartOrNul(std::string_view s, std::size_t p, std::size_t q);

} // namespace Hive
