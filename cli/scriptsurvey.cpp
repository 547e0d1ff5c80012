// SPDX-License-Identifier: MIT
#include "scriptsurvey.h"

#include "scriptscan.h"

#include "textutil.h"

namespace Cli {

namespace {

bool IsDirectoryEntry(const Platform::TSearchRec& rec)
{
    if (rec.Directory)
        return true;
    std::error_code ec;
    return rec.Link && std::filesystem::is_directory(rec.HostPath, ec);
}

} // namespace

std::vector<TSurveyedScript> SurveyScripts(
    const Platform::TFileSystem& fileSystem, std::string_view importDir, bool withOthers)
{
    std::vector<TSurveyedScript> scripts;
    Platform::TDirEnumeration entries = fileSystem.Enumerate(importDir, "*.uni");
    Platform::TSearchRec rec;
    while (entries.Next(rec)) {
        if (IsDirectoryEntry(rec))
            continue;
        const bool candidate = Platform::Contains(rec.Name, "{");
        if (!candidate && !withOthers)
            continue;
        TSurveyedScript& script = scripts.emplace_back();
        script.WindowsPath = std::string(importDir) + rec.Name;
        script.HostPath = rec.HostPath;
        script.Candidate = candidate;
        script.Lines = Platform::LoadLinesFromHost(rec.HostPath, script.WindowsPath);
        std::vector<std::string> collected = script.Lines;
        script.Blocks = Removal::CollectBlocks(collected);
    }
    return scripts;
}

void AddHeaderKeys(const std::vector<std::string>& lines, std::vector<std::string>& keys)
{
    for (const std::string& line : lines) {
        const std::string_view trimmed = Platform::TrimView(line);
        if (trimmed.size() < 8 || !Platform::EqualsIgnoreAsciiCase(trimmed.substr(0, 8), "function"))
            continue;
        const std::string rest = Platform::LowerAscii(Platform::TrimView(trimmed.substr(8)));
        for (std::size_t paren = rest.find('('); paren != std::string::npos;
             paren = rest.find('(', paren + 1)) {
            const std::string_view key = Platform::TrimView(std::string_view(rest).substr(0, paren));
            if (Platform::StartsWith(key, "furn") || Platform::StartsWith(key, "serv"))
                keys.emplace_back(key);
        }
    }
}

bool HoldsItem(const TSurveyedScript& script, std::string_view blockName)
{
    return Removal::FindItemHeader(script.Lines, blockName) >= 0;
}

bool IsItemBlock(const Removal::TScriptBlock& block, std::string_view blockName)
{
    const std::string lowerName = Platform::LowerAscii(blockName);
    return block.HeaderName == "furn" + lowerName || block.HeaderName == "serv" + lowerName;
}

} // namespace Cli
