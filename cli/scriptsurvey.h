// SPDX-License-Identifier: MIT
#pragma once

// A read-only look at the import directory's script files and their blocks, for the
// commands that report rather than change (show, audit).

#include "itemheader.h"
#include "scriptblock.h"

#include "fileops.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Cli {

// What a survey keeps of one script file; its lines are read one file at a time and not
// kept, so the survey's memory does not grow with the size of the script files.
struct TSurveyedScript {
    std::string WindowsPath; // CP1252
    std::filesystem::path HostPath;
    bool Candidate = false; // "*.uni" with "{" in its name: the files a deletion edits
    std::vector<Removal::TScriptBlock> Blocks;
    std::vector<std::string> HeaderKeys; // candidates: AddHeaderKeys of the lines, wanted ones
    std::vector<bool> Holds; // candidates: per probe, whether the scan finds its header
};

// Every "*.uni" file of importDir (directories and links to them left out), in the
// enumeration's order, with its blocks. withOthers false keeps the candidates only.
// probes are block names tested with the scan's own header test; wantedKeys, when given,
// the header keys to look for. holding, when not empty, parses only the files whose bytes
// hold that block name with ASCII case ignored, through the scan's own pre-filter
// (Removal::FileHoldsName): the others cannot hold its header, are read only as far as
// the pre-filter reads, and are left out. A file that cannot be read raises
// Platform::EFileError.
std::vector<TSurveyedScript> SurveyScripts(const Platform::TFileSystem& fileSystem,
    std::string_view importDir, bool withOthers, const std::vector<std::string>& probes = {},
    const Removal::TItemHeaderSet* wantedKeys = nullptr, std::string_view holding = {});

// Adds the files a pre-filter left out, parsed with the same probes and keys, so that
// scripts then is the whole survey, in the enumeration's order; the files already there
// are not read again. The folder is listed again instead of keeping the left-out files'
// names: nothing is held of the tens of thousands of files an absent item's survey passes
// over.
void CompleteSurvey(const Platform::TFileSystem& fileSystem, std::string_view importDir, bool withOthers,
    std::vector<TSurveyedScript>& scripts, const std::vector<std::string>& probes = {},
    const Removal::TItemHeaderSet* wantedKeys = nullptr);

// The header keys ("furn"/"serv" + name, lower case) among wanted that a header line of
// lines matches in the scan's header test, tried at every "(" of the line. A later "("
// only gives a longer key, so the tries stop past the longest wanted key: a line cannot
// cost more than its length. Names ending in a blank are not found here: probe them.
void AddHeaderKeys(
    const Platform::TTextLines& lines, const Removal::TItemHeaderSet& wanted, std::vector<std::string>& keys);

// Whether a block is one the deletion of blockName removes.
bool IsItemBlock(const Removal::TScriptBlock& block, std::string_view blockName);

} // namespace Cli
