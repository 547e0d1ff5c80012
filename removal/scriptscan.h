// SPDX-License-Identifier: MIT
#pragma once

// Removing an item's block from the script files of the import directory, and gathering
// the names of the assets that only that block used.

#include "remainingnames.h"
#include "scriptblock.h"
#include "scriptparser.h"

#include "fileops.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Removal {

// Outcome of ScanScripts; the numbers are the result codes callers have always seen.
enum class TScanResult : std::int32_t {
    ScriptDeleted = 0, // a script file that held only the item's block went
    NoScriptDeleted = 1, // nothing had to be deleted as a whole
    ScriptNotDeleted = 2, // a script file that had to go could not be deleted, or a block of
                          // the item lacks its end marker (see TRemoveResult::Malformed)
};

// What RemoveBlock did to one loaded script file.
struct TRemoveResult {
    bool DeleteScriptFile = false; // the file's one block is the item's: delete the file
    bool LinesChanged = false; // lines were removed: write the file back
    // A block of the item runs into another block's header (its end marker is missing), so
    // where it ends is unknown: nothing was removed or listed, the file stays as it is.
    bool Malformed = false;
};

// What StripScript did to one script file.
struct TStripResult {
    bool HeaderFound = false; // a line of the file is the item's header
    bool DeleteScriptFile = false; // the file is to be deleted by the caller
    bool Malformed = false; // see TRemoveResult: the file was left unchanged
};

// Index of the first line that is the item's header ("function" furn<name> or serv<name>
// followed by "("), or -1.
std::int32_t FindItemHeader(const Platform::TTextLines& lines, std::string_view blockName);

// Removes the item's blocks from lines and adds their names to the lists; lists.Previews
// is emptied first. headerIndex is the line FindItemHeader matched: a file whose one block
// starts there is marked for deletion rather than changed. Names of the blocks that stay
// are added to remaining, when given. A malformed block of the item leaves lines and lists
// as they were and every block of the file in remaining. progress runs as CollectBlocks
// runs it.
TRemoveResult RemoveBlock(std::string_view blockName, Platform::TTextLines& lines, TAssetLists& lists,
    std::int32_t headerIndex, TRemainingNames* remaining = nullptr,
    const std::function<void()>& progress = {});

// Handles one script file: scriptFile on the host, scriptPath its Windows path for error
// texts. A changed file is saved atomically (through fileSystem); a file to delete is left to the caller.
// Read and write failures raise Platform::EFileError.
TStripResult StripScript(const Platform::TFileSystem& fileSystem, const std::filesystem::path& scriptFile,
    std::string_view scriptPath, std::string_view blockName, TAssetLists& lists,
    TRemainingNames* remaining = nullptr);

// The "*.uni" entries of importDir as the scan lists them: without a stat per entry, the
// kinds coming with the names (an import folder can hold tens of thousands of files).
// Not open when the folder cannot be opened.
Platform::TDirEnumeration EnumerateScripts(
    const Platform::TFileSystem& fileSystem, std::string_view importDir);

// Removes the item's block from every candidate script file ("*.uni", name with "{") of
// importDir (a Windows path ending with a backslash) and fills the lists with the assets
// no remaining block of those files uses. processMessages runs between script files and,
// inside a file that is parsed, every kProgressEvery lines or references.
// ScriptNotDeleted when any whole-file deletion failed or any file held a malformed block
// of the item. An import folder that exists but cannot be listed raises
// Platform::EFileError naming it, before any change.
//
// Only the files whose lower-cased bytes hold the block name can hold the item's header,
// so only those are parsed; the others are checked afterwards, and only for the names the
// lists then hold (TUnparsedScripts).
TScanResult ScanScripts(const Platform::TFileSystem& fileSystem, std::string_view importDir,
    std::string_view blockName, TAssetLists& lists, const std::function<void()>& processMessages);

} // namespace Removal
