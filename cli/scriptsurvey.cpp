// SPDX-License-Identifier: MIT
#include "scriptsurvey.h"

#include "itemheader.h"
#include "namesearch.h"
#include "scriptscan.h"

#include "textutil.h"

#include <algorithm>

namespace Cli {

namespace {

void ParseScript(const Platform::TFileSystem& fileSystem, TSurveyedScript& script,
    const std::vector<std::string>& probes, const std::unordered_set<std::string>* wantedKeys)
{
    Platform::TTextLines lines = fileSystem.LoadHostLines(script.HostPath, script.WindowsPath);
    if (script.Candidate) {
        if (wantedKeys)
            AddHeaderKeys(lines, *wantedKeys, script.HeaderKeys);
        for (const std::string& probe : probes)
            script.Holds.push_back(Removal::FindItemHeader(lines, probe) >= 0);
    }
    script.Blocks = Removal::CollectBlocks(lines);
    script.Parsed = true;
}

} // namespace

std::vector<TSurveyedScript> SurveyScripts(const Platform::TFileSystem& fileSystem,
    std::string_view importDir, bool withOthers, const std::vector<std::string>& probes,
    const std::unordered_set<std::string>* wantedKeys, std::string_view holding)
{
    const std::string lowerHolding = Platform::LowerAscii(holding);
    std::vector<TSurveyedScript> scripts;
    std::string buffer; // the pre-filter's pieces of every file
    Platform::TDirEnumeration entries = Removal::EnumerateScripts(fileSystem, importDir);
    Platform::TSearchRec rec;
    while (entries.Next(rec)) {
        if (Platform::IsDirectoryOrLinkToOne(rec))
            continue;
        const bool candidate = Platform::Contains(rec.Name, "{");
        if (!candidate && !withOthers)
            continue;
        TSurveyedScript& script = scripts.emplace_back();
        script.WindowsPath = std::string(importDir) + rec.Name;
        script.HostPath = rec.HostPath;
        script.Candidate = candidate;
        if (lowerHolding.empty()
            || Removal::FileHoldsName(fileSystem, script.HostPath, script.WindowsPath, lowerHolding, buffer))
            ParseScript(fileSystem, script, probes, wantedKeys);
    }
    return scripts;
}

void CompleteSurvey(const Platform::TFileSystem& fileSystem, std::vector<TSurveyedScript>& scripts,
    const std::vector<std::string>& probes, const std::unordered_set<std::string>* wantedKeys)
{
    for (TSurveyedScript& script : scripts)
        if (!script.Parsed)
            ParseScript(fileSystem, script, probes, wantedKeys);
}

void AddHeaderKeys(const Platform::TTextLines& lines, const std::unordered_set<std::string>& wanted,
    std::vector<std::string>& keys)
{
    std::size_t longest = 0;
    for (const std::string& key : wanted)
        longest = std::max(longest, key.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view trimmed = Platform::TrimView(lines[i]);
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
