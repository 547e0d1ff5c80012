// SPDX-License-Identifier: MIT
#include "itemreport.h"

#include <algorithm>
#include <set>

namespace Cli {

namespace {

const std::vector<std::string>& NamesOf(const Removal::TScriptBlock& block, TNameKind kind)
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

bool Uses(const Removal::TScriptBlock& block, TNameKind kind, const std::string& name)
{
    const auto& names = NamesOf(block, kind);
    return std::find(names.begin(), names.end(), name) != names.end();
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
    std::vector<std::pair<const TSurveyedScript*, const Removal::TScriptBlock*>> own;
    std::vector<std::pair<const TSurveyedScript*, const Removal::TScriptBlock*>> others;
    for (const TSurveyedScript& script : scripts) {
        if (!script.Candidate)
            continue;
        const bool holds = !script.Holds.empty() && script.Holds.front();
        for (const Removal::TScriptBlock& block : script.Blocks) {
            if (holds && IsItemBlock(block, blockName))
                own.emplace_back(&script, &block);
            else
                others.emplace_back(&script, &block);
        }
    }

    for (const auto& [script, block] : own) {
        TItemBlock& entry = report.Blocks.emplace_back();
        entry.ScriptPath = script->WindowsPath;
        entry.HeaderName = block->HeaderName;
        entry.FirstLine = block->FirstLine + 1;
        entry.LastLine = block->EndLine;
        for (const TNameKind kind : { TNameKind::JpegTexture, TNameKind::BmpTexture, TNameKind::Surface }) {
            std::set<std::string> seen;
            for (const std::string& name : NamesOf(*block, kind)) {
                if (!seen.insert(name).second)
                    continue;
                TNameUse& use = entry.Names.emplace_back();
                use.Kind = kind;
                use.Name = name;
                for (const auto& [otherScript, other] : others)
                    if (Uses(*other, kind, name))
                        use.AlsoUsedBy.push_back({ other->HeaderName, otherScript->WindowsPath });
            }
        }
    }

    for (const std::string& prefix : TPreviewIndex::PrefixesOf(item))
        for (std::string& file : previews.FilesFor(prefix))
            if (std::find(report.Previews.begin(), report.Previews.end(), file) == report.Previews.end())
                report.Previews.push_back(std::move(file));
    return report;
}

} // namespace Cli
