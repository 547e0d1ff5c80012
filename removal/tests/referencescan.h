// SPDX-License-Identifier: MIT
#pragma once

// The script scan as it was before the scan learnt to skip files that cannot hold the
// item: every candidate file loaded into lines, every block of every file parsed. Kept
// for tests only, as the yardstick the differential test and the fuzzer hold the fast
// scan against; it goes through the same platform calls for reading, writing and
// deleting, so both see the same file system. A later rule (a block of the item that runs
// into another block's header leaves its file unchanged and fails the scan) is in both.

#include "scriptblock.h"
#include "scriptscan.h"

#include "fileops.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Removal::Reference {

// The collection of one loaded file, TABs outside bodies turned into blanks.
std::vector<TScriptBlock> CollectBlocks(std::vector<std::string>& lines);

std::int32_t FindItemHeader(const std::vector<std::string>& lines, std::string_view blockName);

// remaining, when given, gathers the names of the blocks that stay.
TRemoveResult RemoveBlock(std::string_view blockName, std::vector<std::string>& lines, TAssetLists& lists,
    std::int32_t headerIndex, std::vector<TScriptBlock>* remaining = nullptr);

TScanResult ScanScripts(const Platform::TFileSystem& fileSystem, std::string_view importDir,
    std::string_view blockName, TAssetLists& lists, const std::function<void()>& processMessages);

} // namespace Removal::Reference
