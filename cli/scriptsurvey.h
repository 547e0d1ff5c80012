// SPDX-License-Identifier: MIT
#pragma once

// A read-only look at the import directory's script files and their blocks, for the
// commands that report rather than change (show, audit).

#include "scriptblock.h"

#include "fileops.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Cli {

struct TSurveyedScript {
    std::string WindowsPath; // CP1252
    std::filesystem::path HostPath;
    bool Candidate = false; // "*.uni" with "{" in its name: the files a deletion edits
    std::vector<std::string> Lines; // as loaded; block collection turns TABs into blanks
    std::vector<Removal::TScriptBlock> Blocks;
};

// Every "*.uni" file of importDir (directories and links to them left out), in the
// enumeration's order, with its blocks. withOthers false keeps the candidates only.
// A file that cannot be read raises Platform::EFileError.
std::vector<TSurveyedScript> SurveyScripts(
    const Platform::TFileSystem& fileSystem, std::string_view importDir, bool withOthers);

// The header keys ("furn"/"serv" + name, lower case) that a header line of lines could
// match in the scan's header test, for every "(" of the line. Names ending in a blank
// are not produced; HoldsItem covers them.
void AddHeaderKeys(const std::vector<std::string>& lines, std::vector<std::string>& keys);

// Whether the scan would find the item's header in the script (its header test).
bool HoldsItem(const TSurveyedScript& script, std::string_view blockName);

// Whether a block is one the deletion of blockName removes.
bool IsItemBlock(const Removal::TScriptBlock& block, std::string_view blockName);

} // namespace Cli
