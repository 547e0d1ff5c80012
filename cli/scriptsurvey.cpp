// SPDX-License-Identifier: MIT
#include "scriptsurvey.h"

#include "itemheader.h"
#include "namesearch.h"
#include "scriptscan.h"

#include "textutil.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace Cli {

namespace {

// Reads the import directory's scripts into survey entries. ForEachScript picks the files, Entry
// records where each one is, and ParseScript loads its lines once and takes header keys, probe
// results and blocks from them. SurveyScripts parses every picked file when holding is empty;
// otherwise FilesHoldName first sorts out, batch by batch, the files without that name.
// CompleteSurvey walks the directory again and fits the entries it already has between newly
// parsed ones, so it needs the same withOthers, probes and wantedKeys as the survey before it.
void ParseScript(const Platform::TFileSystem& fileSystem, TSurveyedScript& script,
    const std::vector<std::string>& probes, const Removal::TItemHeaderSet* wantedKeys)
{
    Platform::TTextLines lines = fileSystem.LoadHostLines(script.HostPath, script.WindowsPath);
    if (script.Candidate) {
        if (wantedKeys)
            AddHeaderKeys(lines, *wantedKeys, script.HeaderKeys);
        // Holds[i] answers for probes[i]. The header's place counts from 0, so a header on the
        // first line is a hit too. For a file that is no candidate Holds stays empty and must not
        // be indexed.
        for (const std::string& probe : probes)
            script.Holds.push_back(Removal::FindItemHeader(lines, probe) >= 0);
    }
    script.Blocks = Removal::CollectBlocks(lines);
}

// Calls take(rec, candidate) for each "*.uni" file of importDir the survey looks at, in
// the enumeration's order.
template <typename TTake>
void ForEachScript(
    const Platform::TFileSystem& fileSystem, std::string_view importDir, bool withOthers, TTake&& take)
{
    Platform::TDirEnumeration entries = Removal::EnumerateScripts(fileSystem, importDir);
    Platform::TSearchRec rec;
    while (entries.Next(rec)) {
        if (Platform::IsDirectoryOrLinkToOne(rec))
            continue;
        const bool candidate = Platform::Contains(rec.Name, "{");
        if (candidate || withOthers)
            take(rec, candidate);
    }
}

TSurveyedScript Entry(std::string_view importDir, const Platform::TSearchRec& rec, bool candidate)
{
    TSurveyedScript script;
    // The two are joined as they are, so importDir has to end with its separator.
    script.WindowsPath = std::string(importDir) + rec.Name;
    script.HostPath = rec.HostPath;
    script.Candidate = candidate;
    return script;
}

} // namespace

std::vector<TSurveyedScript> SurveyScripts(const Platform::TFileSystem& fileSystem,
    std::string_view importDir, bool withOthers, const std::vector<std::string>& probes,
    const Removal::TItemHeaderSet* wantedKeys, std::string_view holding)
{
    std::vector<TSurveyedScript> scripts;
    if (holding.empty()) {
        ForEachScript(
            fileSystem, importDir, withOthers, [&](const Platform::TSearchRec& rec, bool candidate) {
                scripts.push_back(Entry(importDir, rec, candidate));
                ParseScript(fileSystem, scripts.back(), probes, wantedKeys);
            });
        return scripts;
    }
    // The pre-filter looks through a batch of files at once; the batch's files are then
    // taken in order, so what is parsed and the first error are those of a file-by-file
    // walk.
    const std::string lowerHolding = Platform::LowerAscii(holding);
    std::string buffer; // the pre-filter's pieces of every file
    std::vector<Removal::TNameProbeFile> batch;
    std::vector<bool> candidates;
    // Filters and parses the collected files, then empties the batch. batch, candidates and
    // found.Holds share one index, so the first two must be filled and cleared together.
    auto takeBatch = [&] {
        const Removal::TNameProbeResults found
            = Removal::FilesHoldName(fileSystem, batch, lowerHolding, buffer);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // The failure is raised only when its file's turn comes. With FailedAt 5, files 0 to 4
            // are parsed first, and an error in one of them is the one the caller sees.
            if (i == found.FailedAt)
                std::rethrow_exception(found.Failure);
            if (!found.Holds[i])
                continue;
            TSurveyedScript& script = scripts.emplace_back();
            // The paths can be moved out, as the pre-filter is done with the batch and it is
            // cleared after the loop.
            script.WindowsPath = std::move(batch[i].DisplayName);
            script.HostPath = std::move(batch[i].HostPath);
            script.Candidate = candidates[i];
            ParseScript(fileSystem, script, probes, wantedKeys);
        }
        batch.clear();
        candidates.clear();
    };
    ForEachScript(fileSystem, importDir, withOthers, [&](const Platform::TSearchRec& rec, bool candidate) {
        batch.push_back({ rec.HostPath, std::string(importDir) + rec.Name });
        candidates.push_back(candidate);
        if (batch.size() == Removal::kNameProbeBatch)
            takeBatch();
    });
    // Takes the files left since the last full batch; without this call they would be missing from
    // the survey. The batch may be empty here, and then the loop adds nothing.
    takeBatch();
    return scripts;
}

void CompleteSurvey(const Platform::TFileSystem& fileSystem, std::string_view importDir, bool withOthers,
    std::vector<TSurveyedScript>& scripts, const std::vector<std::string>& probes,
    const Removal::TItemHeaderSet* wantedKeys)
{
    std::unordered_map<std::string, std::size_t> surveyed; // host path -> index in scripts
    for (std::size_t i = 0; i < scripts.size(); ++i)
        surveyed.emplace(scripts[i].HostPath.string(), i);
    std::vector<TSurveyedScript> all;
    ForEachScript(fileSystem, importDir, withOthers, [&](const Platform::TSearchRec& rec, bool candidate) {
        if (const auto found = surveyed.find(rec.HostPath.string()); found != surveyed.end()) {
            // The old entry keeps its parsed data and gets its place from this walk. An entry
            // whose file is no longer listed is not carried over.
            all.push_back(std::move(scripts[found->second]));
            return;
        }
        all.push_back(Entry(importDir, rec, candidate));
        ParseScript(fileSystem, all.back(), probes, wantedKeys);
    });
    scripts = std::move(all);
}

void AddHeaderKeys(
    const Platform::TTextLines& lines, const Removal::TItemHeaderSet& wanted, std::vector<std::string>& keys)
{
    const std::size_t longest = wanted.Longest();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view trimmed = Platform::TrimView(lines[i]);
        // 8 is the length of "function", which may be written in any ASCII case.
        if (trimmed.size() < 8 || !Platform::EqualsIgnoreAsciiCase(trimmed.substr(0, 8), "function"))
            continue;
        const std::string_view rest = Platform::TrimView(trimmed.substr(8));
        // A name may itself hold a "(", so each one is tried as the end of the key. "function
        // furnBett (2)()" gives "furnbett" at the first and "furnbett (2)" at the second.
        for (std::size_t paren = rest.find('('); paren != std::string_view::npos;
             paren = rest.find('(', paren + 1)) {
            const std::string_view key = Platform::TrimView(rest.substr(0, paren));
            // Each further key takes in the "(" before it and so is longer than the last. Stopping
            // before LowerAscii also spares copying long text that cannot match.
            if (key.size() > longest)
                break;
            const std::string lower = Platform::LowerAscii(key);
            if (wanted.Contains(lower))
                keys.push_back(lower);
        }
    }
}

bool IsItemBlock(const Removal::TScriptBlock& block, std::string_view blockName)
{
    // The header test is left to TItemHeader, so no comparison of names is repeated here.
    return Removal::TItemHeader(blockName).Names(block.HeaderName);
}

} // namespace Cli
