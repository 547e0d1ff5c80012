// SPDX-License-Identifier: MIT
#include "hiveedit.h"

#include "findkey.h"
#include "hivecase.h"
#include "hivelines.h"
#include "hivetext.h"

#include <algorithm>
#include <cstdio>

namespace Hive {

std::string WithoutRanges(std::string_view file, std::vector<TByteRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
        [](const TByteRange& a, const TByteRange& b) { return a.Begin < b.Begin; });
    std::string out;
    out.reserve(file.size());
    std::size_t pos = 0;
    for (const auto& range : ranges) {
        if (range.Begin > pos)
            out.append(file.substr(pos, range.Begin - pos));
        pos = std::max(pos, range.End);
    }
    if (pos < file.size())
        out.append(file.substr(pos));
    return out;
}

bool IsValueCut(std::string_view cut, bool atEnd, std::u16string_view name)
{
    if (cut.size() < 2 || cut.front() != '\n' || (!atEnd && cut.back() != '\n'))
        return false;
    const std::string_view lines = cut.substr(1);
    const std::size_t at = SkipSpaces(lines, 0);
    if (At(lines, at) != '"' && At(lines, at) != '@')
        return false;
    const auto found = ValueLineName(lines);
    return found && NamesEqual(*found, name);
}

namespace {

// Key paths compare component by component, each ignoring case, so that a parent sorts
// before its children as in Wine's depth-first save.
std::vector<std::u16string> PathComponents(std::u16string_view canonical)
{
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (start <= canonical.size()) {
        const std::size_t end = canonical.find(u'\\', start);
        parts.emplace_back(canonical.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The key name as Wine writes it in a section line: backslash, ']' and characters outside
// printable ASCII escaped.
std::string SectionPath(std::u16string_view path)
{
    std::string out;
    for (const char16_t unit : path) {
        if (unit == u'\\')
            out += "\\\\";
        else if (unit == u']' || unit == u'[')
            out += std::string("\\") + static_cast<char>(unit);
        else if (unit >= 0x20 && unit < 0x7f)
            out += static_cast<char>(unit);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%04x", static_cast<unsigned>(unit));
            out += hex;
        }
    }
    return out;
}

} // namespace

std::optional<std::u16string> ValueLineName(std::string_view lines)
{
    const std::size_t at = SkipSpaces(lines, 0);
    if (At(lines, at) == '@')
        return std::u16string();
    if (At(lines, at) != '"')
        return std::nullopt;
    std::u16string name;
    if (!DecodeString(lines, at + 1, '"', name))
        return std::nullopt;
    return name;
}

std::optional<std::string> WithValueLines(
    std::string_view file, std::u16string_view keyPath, std::string_view lines, std::uint64_t unixSeconds)
{
    const auto name = ValueLineName(lines);
    if (!name)
        return std::nullopt;
    TKeyValues values;
    const TKeyLookup lookup = FindKey(file, keyPath, values);
    if (lookup == TKeyLookup::Unparseable || values.Find(*name) >= 0)
        return std::nullopt;
    std::u16string target;
    if (!CanonicalPath(keyPath, target))
        return std::nullopt;
    const std::u16string folded = FoldCase(*name);
    std::string text(lines);
    if (!text.empty() && text.back() != '\n')
        text += '\n';

    // The key's own section lines, and every section line with its path for the order of
    // keys.
    struct TSection {
        std::size_t Begin;
        std::size_t End;
        std::vector<std::u16string> Path;
        bool Exact;
    };
    std::vector<TSection> sections;
    std::size_t pos = LineAt(file, 0).End;
    std::u16string decoded;
    std::u16string canonical;
    while (pos < file.size()) {
        const TLine line = LineAt(file, pos);
        const std::string_view content = Content(file, line);
        const std::size_t off = SkipSpaces(content, 0);
        if (At(content, off) == '[' && DecodeString(content, off + 1, ']', decoded)
            && CanonicalPath(decoded, canonical))
            sections.push_back({ line.Begin, line.End, PathComponents(canonical), canonical == target });
        pos = line.End;
    }

    if (lookup == TKeyLookup::Found) {
        // Before the first value that sorts after the name; else after the last value.
        std::size_t insertAt = std::string_view::npos;
        std::size_t lastEnd = 0;
        for (const TValue& value : values.Values()) {
            if (value.Lines.empty())
                continue;
            if (insertAt == std::string_view::npos && FoldCase(value.Name) > folded)
                insertAt = value.Lines.front().Begin;
            for (const TByteRange& range : value.Lines)
                lastEnd = std::max(lastEnd, range.End);
        }
        if (insertAt == std::string_view::npos && lastEnd > 0)
            insertAt = lastEnd;
        if (insertAt == std::string_view::npos) {
            // No value yet: after the section line and the lines of its metadata.
            for (const TSection& section : sections) {
                if (!section.Exact)
                    continue;
                insertAt = section.End;
                while (insertAt < file.size()) {
                    const TLine line = LineAt(file, insertAt);
                    const std::string_view content = Content(file, line);
                    if (At(content, SkipSpaces(content, 0)) != '#')
                        break;
                    insertAt = line.End;
                }
                break;
            }
        }
        if (insertAt != std::string_view::npos) {
            std::string out(file.substr(0, insertAt));
            if (!out.empty() && out.back() != '\n')
                out += '\n';
            out += text;
            out += file.substr(insertAt);
            return out;
        }
    }

    // A section of its own, before the first section whose key sorts after it.
    const std::vector<std::u16string> ours = PathComponents(target);
    std::size_t insertAt = file.size();
    for (const TSection& section : sections) {
        if (section.Path > ours) {
            insertAt = section.Begin;
            break;
        }
    }
    // Ticks of 100 ns since 1601, as Wine's "#time=" line has them.
    const std::uint64_t ticks = (unixSeconds + 11644473600ull) * 10000000ull;
    char header[64];
    std::snprintf(header, sizeof header, "] %llu\n#time=%llx\n", static_cast<unsigned long long>(unixSeconds),
        static_cast<unsigned long long>(ticks));
    std::string section = "[" + SectionPath(keyPath) + header + text;
    std::string out;
    if (insertAt < file.size()) {
        // Wine writes an empty line before every section line: the new one takes the empty
        // line in front of the next section and gives it one of its own.
        out.assign(file.substr(0, insertAt));
        out += section;
        out += '\n';
        out += file.substr(insertAt);
    } else {
        out.assign(file);
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += '\n';
        out += section;
    }
    return out;
}

} // namespace Hive
