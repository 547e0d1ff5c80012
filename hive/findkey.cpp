// SPDX-License-Identifier: MIT
#include "findkey.h"

#include "hivelines.h"
#include "hivewindow.h"
#include "sectionskip.h"
#include "valuelines.h"

#include <stdexcept>

namespace Hive {

namespace {

// A refused file gives no values for any key, wherever in it the fault lies (read piece
// by piece, a key's values may have been taken before the fault shows).
void Refuse(std::span<TTarget> targets, std::span<TKeyLookup> results)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        targets[i].Values->Clear();
        results[i] = TKeyLookup::Unparseable;
    }
}

// Looks every target up in one pass over the window.
void FindKeysIn(TWindow& window, std::span<TTarget> targets, std::span<TKeyLookup> results)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        targets[i].Values->Clear();
        for (std::size_t k = 0; k < i && targets[i].SameAs == std::string_view::npos; ++k) {
            if (targets[k].Valid == targets[i].Valid && targets[k].Path == targets[i].Path)
                targets[i].SameAs = k;
        }
    }
    // What each target's path makes of the section line at hand.
    std::vector<TPathMatch> matches(targets.size(), TPathMatch::None);
    // The header line, whole.
    while (window.View().empty() && window.More(0)) { }
    // wineserver reads lines as C strings: a NUL byte would make it see other lines than
    // we do, and a file we might misread must never be rewritten.
    if (window.Total() == 0 || window.SawNul())
        return Refuse(targets, results);
    const TLine first = LineAt(window.View(), 0);
    if (Content(window.View(), first) != kHeaderLine)
        return Refuse(targets, results);
    TParsedValue parsed;

    bool inKey = false;
    std::string arch;
    std::size_t pos = first.End;
    for (;;) {
        std::string_view file = window.View();
        // Where the lines before a section line begin (only on the window's first line
        // are they cut off).
        const std::size_t dataBegin = window.Base() == 0 ? first.End : 0;
        if (pos >= file.size()) {
            // Keep the lines a hex list might run through into the next line: the next
            // section line may need them.
            const std::size_t keep = ContinuedRunStart(file, pos, dataBegin);
            const std::size_t base = window.Base();
            if (!window.More(keep))
                break;
            if (window.SawNul())
                return Refuse(targets, results);
            pos -= window.Base() - base;
            continue;
        }
        TLine line;
        if (inKey) {
            // Inside a key only the next section line matters: jump from '[' to '['
            // instead of from line to line.
            // The search looks at the bytes it passes for a NUL too.
            if (pos > window.Checked())
                window.CheckTo(pos);
            // Another key's section line leaves the lookup where it was: in a key.
            const std::size_t at = PassOtherKeys(targets, file, pos);
            if (at == std::string_view::npos) {
                window.NoNulBefore(file.size());
                pos = file.size();
                continue;
            }
            if (file[at] == '\0')
                return Refuse(targets, results);
            window.NoNulBefore(at + 1);
            std::size_t begin = at;
            while (begin > pos && IsBlank(static_cast<unsigned char>(file[begin - 1])))
                --begin;
            line = LineAt(file, begin);
        } else {
            line = LineAt(file, pos);
        }
        const std::string_view s = Content(file, line);
        const std::size_t off = SkipSpaces(s, 0);
        const unsigned char c = At(s, off);
        if (c == '[') {
            // Whether Wine makes a key of the section does not depend on the target.
            bool valid = false;
            bool matched = false;
            TTarget* exact = nullptr;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                matches[i] = TPathMatch::None;
                if (targets[i].SameAs != std::string_view::npos)
                    continue;
                const THeader header = ReadHeader(s, off + 1, targets[i].Path);
                valid = header.Valid;
                matches[i] = targets[i].Valid ? header.Match : TPathMatch::None;
                matched = matched || matches[i] != TPathMatch::None;
            }
            // Only a key's hex list can swallow a '[' line, and a swallowed line leaves
            // that key open. Whether it was swallowed matters for a match, and for a line
            // Wine would refuse as a section: taken as real, it would close the key and
            // hide the lists that swallow later lines.
            if (inKey && (matched || !valid) && !IsRealSectionLine(file, line.Begin, dataBegin, true)) {
                pos = line.End;
                continue;
            }
            inKey = valid;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (matches[i] == TPathMatch::None)
                    continue;
                targets[i].Found = true;
                if (matches[i] == TPathMatch::Exact)
                    exact = &targets[i];
            }
            if (exact) {
                // The section may go on past the window: the window moves on, keeping
                // what the next section line may need, until the section is read.
                std::size_t at = line.End;
                for (;;) {
                    const TSectionEnd end = ParseSection(
                        window.View(), at, *exact->Values, window.Base(), !window.AtEnd(), parsed);
                    at = end.End;
                    if (end.Complete)
                        break;
                    const std::size_t keep
                        = ContinuedRunStart(window.View(), at, window.Base() == 0 ? first.End : 0);
                    const std::size_t base = window.Base();
                    window.More(keep);
                    if (window.SawNul())
                        return Refuse(targets, results);
                    at -= window.Base() - base;
                }
                pos = at;
                continue;
            }
        } else if (c == '#' && !inKey && s.substr(off).starts_with("#arch=")) {
            // Wine stops loading a branch at an unknown architecture and never saves it.
            const std::string_view value = s.substr(off + 6);
            if ((value != "win32" && value != "win64") || (!arch.empty() && value != arch))
                return Refuse(targets, results);
            arch = value;
        }
        pos = line.End;
    }
    if (window.SawNul())
        return Refuse(targets, results);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].SameAs != std::string_view::npos) {
            const TTarget& same = targets[targets[i].SameAs];
            targets[i].Found = same.Found;
            if (same.Found) {
                same.Values->Seal();
                targets[i].Values->CopyFrom(*same.Values);
            }
        }
        if (!targets[i].Found)
            targets[i].Values->Clear();
        targets[i].Values->Seal();
        results[i] = targets[i].Found ? TKeyLookup::Found : TKeyLookup::NoKey;
    }
}

TKeyLookup FindKeyIn(
    TWindow& window, std::u16string_view keyPath, TKeyValues& values, bool compareBytes = true)
{
    TTarget target(keyPath, values, compareBytes);
    TKeyLookup result = TKeyLookup::NoKey;
    FindKeysIn(window, { &target, 1 }, { &result, 1 });
    return result;
}

} // namespace

TKeyLookup FindKey(std::string_view file, std::u16string_view keyPath, TKeyValues& values)
{
    TWindow window(file);
    return FindKeyIn(window, keyPath, values);
}

TKeyLookup FindKeyDecodingEverySection(std::string_view file, std::u16string_view keyPath, TKeyValues& values)
{
    TWindow window(file);
    return FindKeyIn(window, keyPath, values, false);
}

TKeyLookup FindKey(
    THiveReader& reader, std::u16string_view keyPath, TKeyValues& values, std::size_t pieceSize)
{
    TWindow window(reader, pieceSize);
    return FindKeyIn(window, keyPath, values);
}

namespace {

std::vector<TKeyLookup> FindKeysIn(
    TWindow& window, std::span<const std::u16string> keyPaths, std::span<TKeyValues> values)
{
    if (values.size() != keyPaths.size())
        throw std::invalid_argument("FindKeys needs one value table per key");
    std::vector<TTarget> targets;
    targets.reserve(keyPaths.size());
    for (std::size_t i = 0; i < keyPaths.size(); ++i)
        targets.emplace_back(keyPaths[i], values[i], true);
    std::vector<TKeyLookup> results(keyPaths.size(), TKeyLookup::NoKey);
    FindKeysIn(window, targets, results);
    return results;
}

} // namespace

std::vector<TKeyLookup> FindKeys(
    std::string_view file, std::span<const std::u16string> keyPaths, std::span<TKeyValues> values)
{
    TWindow window(file);
    return FindKeysIn(window, keyPaths, values);
}

std::vector<TKeyLookup> FindKeys(THiveReader& reader, std::span<const std::u16string> keyPaths,
    std::span<TKeyValues> values, std::size_t pieceSize)
{
    TWindow window(reader, pieceSize);
    return FindKeysIn(window, keyPaths, values);
}

} // namespace Hive
