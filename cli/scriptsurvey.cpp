// SPDX-License-Identifier: MIT
#include "scriptsurvey.h"

#include "itemheader.h"
#include "namesearch.h"
#include "scriptscan.h"

#include "textutil.h"

#include <algorithm>

namespace Cli {

std::vector<TSurveyedScript> SurveyScripts(const Platform::TFileSystem& fileSystem,
    std::string_view importDir, bool withOthers, const std::vector<std::string>& probes,
    const std::unordered_set<std::string>* wantedKeys, std::string_view holding)
{
    const std::string lowerHolding = Platform::LowerAscii(holding);
    std::vector<TSurveyedScript> scripts;
    Platform::TDirEnumeration entries = fileSystem.Enumerate(importDir, "*.uni");
    Platform::TSearchRec rec;
    while (entries.Next(rec)) {
        if (Platform::IsDirectoryOrLinkToOne(rec))
            continue;
        const bool candidate = Platform::Contains(rec.Name, "{");
        if (!candidate && !withOthers)
            continue;
        std::string windowsPath = std::string(importDir) + rec.Name;
        std::vector<std::string> lines;
        if (lowerHolding.empty()) {
            lines = fileSystem.LoadHostLines(rec.HostPath, windowsPath);
        } else {
            const std::string bytes = fileSystem.LoadHostBytes(rec.HostPath, windowsPath);
            if (Removal::FindIgnoringAsciiCase(bytes, lowerHolding) == std::string::npos)
                continue;
            lines = Platform::SplitLines(bytes);
        }
        TSurveyedScript& script = scripts.emplace_back();
        script.WindowsPath = std::move(windowsPath);
        script.HostPath = rec.HostPath;
        script.Candidate = candidate;
        if (candidate) {
            if (wantedKeys)
                AddHeaderKeys(lines, *wantedKeys, script.HeaderKeys);
            for (const std::string& probe : probes)
                script.Holds.push_back(Removal::FindItemHeader(lines, probe) >= 0);
        }
        script.Blocks = Removal::CollectBlocks(lines);
    }
    return scripts;
}

void AddHeaderKeys(const std::vector<std::string>& lines, const std::unordered_set<std::string>& wanted,
    std::vector<std::string>& keys)
{
    std::size_t longest = 0;
    for (const std::string& key : wanted)
        longest = std::max(longest, key.size());
    for (const std::string& line : lines) {
        const std::string_view trimmed = Platform::TrimView(line);
        if (trimmed.size() < 8 || !Platform::EqualsIgnoreAsciiCase(trimmed.substr(0, 8), "function"))
            continue;
        const std::string_view rest = Platform::TrimView(trimmed.substr(8));
        for (std::size_t paren = rest.find('('); paren != std::string_view::npos;
             paren = rest.find('(', paren + 1)) {
            const std::string_view key = Platform::TrimView(rest.substr(0, paren));
            if (key.size() > longest)
                break;
            const std::string lower = Platform::LowerAscii(key);
            if (wanted.contains(lower))
                keys.push_back(lower);
        }
    }
}

bool IsItemBlock(const Removal::TScriptBlock& block, std::string_view blockName)
{
    return Removal::TItemHeader(blockName).Names(block.HeaderName);
}

} // namespace Cli
