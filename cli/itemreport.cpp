// SPDX-License-Identifier: MIT
#include "itemreport.h"

#include "namelist.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace Cli {

namespace {

// Surface leaves the switch and shares the last return, so a new kind needs a case here as well as
// in NameKindName, or it would be read as a surface. The reference is into the block and lives as
// long as it does.
const Removal::TNameList& NamesOf(const Removal::TScriptBlock& block, TNameKind kind)
{
    switch (kind) {
    case TNameKind::JpegTexture:
        return block.JpegNames;
    case TNameKind::BmpTexture:
        return block.BmpNames;
    case TNameKind::Surface:
        break;
    }
    return block.SurfaceNames;
}

using TBlockOf = std::pair<const TSurveyedScript*, const Removal::TScriptBlock*>;

// Which of blocks use each name of one kind, each block once per name, in the order of
// blocks: one pass over their names, however many a block references.
std::unordered_map<std::string_view, std::vector<const TBlockOf*>> UsersByName(
    const std::vector<TBlockOf>& blocks, TNameKind kind)
{
    // The keys are views of names held by the blocks and the values point at elements of the
    // vector blocks, so neither may change or go away while the map is in use.
    std::unordered_map<std::string_view, std::vector<const TBlockOf*>> users;
    for (const TBlockOf& block : blocks)
        NamesOf(*block.second, kind).ForEachDistinct([&](std::string_view name) {
            // Looking at the last entry is enough to avoid duplicates: the blocks are visited one
            // after another, so an earlier mention of this block can only be at the end.
            std::vector<const TBlockOf*>& of = users[name];
            if (of.empty() || of.back() != &block)
                of.push_back(&block);
        });
    return users;
}

} // namespace

const char* NameKindName(TNameKind kind)
{
    switch (kind) {
    case TNameKind::JpegTexture:
        return "jpeg-texture";
    case TNameKind::BmpTexture:
        return "bmp-texture";
    case TNameKind::Surface:
        break;
    }
    return "surface";
}

TItemReport ReportItem(
    const TListedItem& item, const std::vector<TSurveyedScript>& scripts, const TPreviewIndex& previews)
{
    TItemReport report;
    report.Item = item;
    const std::string blockName(item.Item->BlockName());

    // The item's blocks, and every block that stays when it goes.
    std::vector<TBlockOf> own;
    std::vector<TBlockOf> others;
    for (const TSurveyedScript& script : scripts) {
        // Scripts that are no candidates count on neither side: their blocks are not the item's,
        // and the names they use are not reported as shared.
        if (!script.Candidate)
            continue;
        // Only the first flag is read, so the scripts have to come from a survey with this item in
        // first place. An empty Holds means not held.
        const bool holds = !script.Holds.empty() && script.Holds.front();
        for (const Removal::TScriptBlock& block : script.Blocks) {
            // Both conditions are needed: a block with the right name in a script that does not
            // hold the item is counted among those that stay.
            if (holds && IsItemBlock(block, blockName))
                own.emplace_back(&script, &block);
            else
                others.emplace_back(&script, &block);
        }
    }

    const TNameKind kinds[] = { TNameKind::JpegTexture, TNameKind::BmpTexture, TNameKind::Surface };
    std::unordered_map<std::string_view, std::vector<const TBlockOf*>> users[3];
    // Indexing the names of all other blocks is worth it only if there is a block to compare;
    // otherwise the loop below does not run and the maps stay empty. users[k] belongs to kinds[k].
    if (!own.empty())
        for (std::size_t k = 0; k < 3; ++k)
            users[k] = UsersByName(others, kinds[k]);
    for (const auto& [script, block] : own) {
        TItemBlock& entry = report.Blocks.emplace_back();
        entry.ScriptPath = script->WindowsPath;
        entry.HeaderName = block->HeaderName;
        entry.FirstLine = block->FirstLine + 1;
        entry.LastLine = block->EndLine;
        for (std::size_t k = 0; k < 3; ++k) {
            NamesOf(*block, kinds[k]).ForEachDistinct([&](std::string_view name) {
                // A name gets its entry even if no other block uses it; AlsoUsedBy is then empty.
                // Kinds are kept apart: the same name as a texture and as a surface gives two
                // entries, each with its own users.
                TNameUse& use = entry.Names.emplace_back();
                use.Kind = kinds[k];
                use.Name = name;
                if (const auto found = users[k].find(name); found != users[k].end())
                    for (const TBlockOf* other : found->second)
                        use.AlsoUsedBy.push_back({ other->second->HeaderName, other->first->WindowsPath });
            });
        }
    }

    // More than one prefix may lead to the same file. It is listed once, at the place where it was
    // first found.
    for (const std::string& prefix : TPreviewIndex::PrefixesOf(item))
        for (std::string& file : previews.FilesFor(prefix))
            if (std::find(report.Previews.begin(), report.Previews.end(), file) == report.Previews.end())
                report.Previews.push_back(std::move(file));
    return report;
}

} // namespace Cli
