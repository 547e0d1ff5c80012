// SPDX-License-Identifier: MIT
#include "remainingnames.h"

#include "namesearch.h"
#include "nameset.h"
#include "scriptparser.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace Removal {

namespace {

void AppendAll(std::string& store, const TNameList& names)
{
    names.ForEachDistinct([&store](std::string_view name) {
        // Stored names are cut to kMaxNameLength, so one byte holds the length; a longer
        // name set by hand is cut the same way here.
        const std::size_t length = std::min(name.size(), kMaxNameLength);
        store.push_back(static_cast<char>(length));
        store.append(name.substr(0, length));
    });
}

// Drops the names a remaining block uses; the stored names are looked at once each, and
// every listed name is one lookup in the table of the distinct stored ones.
void EraseUsed(TNameList& list, const std::string& store)
{
    if (list.empty() || store.empty())
        return;
    TNameSet used;
    for (std::size_t pos = 0; pos < store.size();) {
        const auto length = static_cast<unsigned char>(store[pos]);
        used.Insert(std::string_view(store.data() + pos + 1, length));
        pos += 1 + length;
    }
    list.EraseIf([&used](std::string_view name) { return used.Contains(name); });
}

// What of a listed name a block's body text must hold for the block to use it. Texture
// and surface names may carry a completion the body text lacks, cut to the stored length;
// the part before it is in the text whatever was appended.
std::string_view FoundPart(std::string_view name, std::string_view completion)
{
    if (completion.empty())
        return name;
    if (name.size() >= kMaxNameLength)
        return name.substr(0, name.size() - completion.size());
    if (name.ends_with(completion))
        return name.substr(0, name.size() - completion.size());
    return name; // a name without the completion was stored as found
}

// The longest stretch of a name the stripped text of a file must hold when the file's
// body text holds the name: the body text also puts a ";" after every line that lacks one,
// so a ";" in a name may be one the file does not hold.
std::string Needle(std::string_view name, std::string_view completion)
{
    std::string stripped;
    AppendStrippedLower(FoundPart(name, completion), stripped);
    std::string_view longest;
    std::string_view rest = stripped;
    for (;;) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view piece = rest.substr(0, semicolon);
        if (piece.size() > longest.size())
            longest = piece;
        if (semicolon == std::string_view::npos)
            break;
        rest = rest.substr(semicolon + 1);
    }
    return std::string(longest);
}

// The names of one list still to be decided, each once, with the needle each is looked
// for by.
struct TUndecided {
    TNameSet Names;
    std::vector<std::string> Needles; // by the name's number
    std::vector<bool> Used; // by the name's number
    std::size_t UsedCount = 0;

    TUndecided(const TNameList& list, std::string_view completion)
    {
        list.ForEachDistinct([&](std::string_view name) {
            Names.Insert(name);
            Needles.push_back(Needle(name, completion));
        });
        Used.assign(Needles.size(), false);
    }

    bool Done() const { return UsedCount == Needles.size(); }

    bool AnyIn(std::string_view text) const
    {
        for (std::size_t i = 0; i < Needles.size(); ++i)
            if (!Used[i] && FindIgnoringAsciiCase(text, Needles[i]) != std::string_view::npos)
                return true;
        return false;
    }

    // An undecided name with an empty needle: every file may use it.
    bool AnyEverywhere() const
    {
        for (std::size_t i = 0; i < Needles.size(); ++i)
            if (Needles[i].empty() && !Used[i])
                return true;
        return false;
    }

    std::size_t LongestNeedle() const
    {
        std::size_t longest = 0;
        for (const std::string& needle : Needles)
            longest = std::max(longest, needle.size());
        return longest;
    }

    void Mark(const TNameList& names)
    {
        names.ForEachDistinct([this](std::string_view name) {
            const std::size_t i = Names.IndexOf(name);
            if (i != TNameSet::kNone && !Used[i]) {
                Used[i] = true;
                ++UsedCount;
            }
        });
    }

    void Erase(TNameList& list) const
    {
        if (UsedCount > 0)
            list.EraseIf([this](std::string_view name) { return Used[Names.IndexOf(name)]; });
    }
};

} // namespace

void TRemainingNames::Add(const TScriptBlock& block)
{
    AppendAll(surfaces_, block.SurfaceNames);
    AppendAll(jpegs_, block.JpegNames);
    AppendAll(bmps_, block.BmpNames);
}

void TRemainingNames::RemoveUsed(TAssetLists& lists) const
{
    EraseUsed(lists.Surfaces, surfaces_);
    EraseUsed(lists.Jpegs, jpegs_);
    EraseUsed(lists.Bmps, bmps_);
}

void TUnparsedScripts::Keep(std::filesystem::path file, std::string scriptPath)
{
    scripts_.push_back({ std::move(file), std::move(scriptPath) });
}

void TUnparsedScripts::RemoveUsed(
    const Platform::TFileSystem& fileSystem, TAssetLists& lists, std::string& buffer) const
{
    TUndecided surfaces(lists.Surfaces, ".srf");
    TUndecided jpegs(lists.Jpegs, {});
    TUndecided bmps(lists.Bmps, ".bmp");
    // Each piece is stripped behind the last bytes of the stripped text before it, so a
    // needle across two pieces is found as well.
    const std::size_t overlap = std::max({ surfaces.LongestNeedle(), jpegs.LongestNeedle(),
                                    bmps.LongestNeedle(), std::size_t { 1 } })
        - 1;
    std::string stripped;
    bool holds = false;
    const std::function<bool(std::string_view)> look = [&](std::string_view piece) {
        if (stripped.size() > overlap)
            stripped.erase(0, stripped.size() - overlap);
        AppendStrippedLower(piece, stripped);
        holds = surfaces.AnyIn(stripped) || jpegs.AnyIn(stripped) || bmps.AnyIn(stripped);
        return !holds;
    };
    for (const TScript& script : scripts_) {
        if (surfaces.Done() && jpegs.Done() && bmps.Done())
            break;
        holds = surfaces.AnyEverywhere() || jpegs.AnyEverywhere() || bmps.AnyEverywhere();
        if (!holds) {
            stripped.clear();
            fileSystem.ReadHostBytes(script.File, script.ScriptPath, buffer, look);
        }
        if (!holds)
            continue;
        Platform::TTextLines lines = fileSystem.LoadHostLines(script.File, script.ScriptPath);
        for (const TScriptBlock& block : CollectBlocks(lines)) {
            surfaces.Mark(block.SurfaceNames);
            jpegs.Mark(block.JpegNames);
            bmps.Mark(block.BmpNames);
        }
    }
    surfaces.Erase(lists.Surfaces);
    jpegs.Erase(lists.Jpegs);
    bmps.Erase(lists.Bmps);
}

} // namespace Removal
