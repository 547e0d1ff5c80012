// SPDX-License-Identifier: MIT
#include "scriptscan.h"

#include "itemheader.h"
#include "namesearch.h"
#include "scriptparser.h"

#include "fileerror.h"
#include "textutil.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Removal {

namespace {

std::string PreviewBaseName(const TScriptBlock& block)
{
    return "__fdlg_" + (block.HeaderName.size() > 4 ? block.HeaderName.substr(4) : std::string());
}

void AddNames(TScriptBlock& block, TAssetLists& lists)
{
    // Moved over: a block can hold millions of names, and only its line range is needed
    // once they are in the lists.
    lists.Surfaces.Take(block.SurfaceNames);
    lists.Jpegs.Take(block.JpegNames);
    lists.Bmps.Take(block.BmpNames);
    lists.Previews.push_back(PreviewBaseName(block));
}

// The lines between a block's header and its end (the end marker, when there is one,
// cannot be a header).
bool BodyHoldsHeader(const Platform::TTextLines& lines, const TScriptBlock& block)
{
    const auto end = std::min<std::int32_t>(block.EndLine, static_cast<std::int32_t>(lines.size()));
    for (std::int32_t i = block.FirstLine + 1; i < end; ++i)
        if (IsHeaderLine(lines[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

// Handles one loaded script file as StripScript does.
TStripResult StripLines(const Platform::TFileSystem& fileSystem, const std::filesystem::path& scriptFile,
    std::string_view scriptPath, Platform::TTextLines& lines, std::string_view blockName, TAssetLists& lists,
    TRemainingNames* remaining, const std::function<void()>& progress)
{
    TStripResult result;
    const std::int32_t header = FindItemHeader(lines, blockName);
    if (header < 0) {
        if (remaining)
            for (const TScriptBlock& block : CollectBlocks(lines, progress))
                remaining->Add(block);
        return result;
    }
    result.HeaderFound = true;
    const TRemoveResult removal = RemoveBlock(blockName, lines, lists, header, remaining, progress);
    if (removal.LinesChanged)
        fileSystem.SaveHostLines(scriptFile, scriptPath, lines);
    result.DeleteScriptFile = removal.DeleteScriptFile;
    result.Malformed = removal.Malformed;
    return result;
}

} // namespace

std::int32_t FindItemHeader(const Platform::TTextLines& lines, std::string_view blockName)
{
    const TItemHeader itemHeader(blockName);
    std::string lower;
    const auto count = static_cast<std::int32_t>(lines.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)];
        // Only "function" may stand before the key, so most lines need no lower-casing.
        const std::string_view trimmed = Platform::TrimView(line);
        if (trimmed.size() < 8 || !Platform::EqualsIgnoreAsciiCase(trimmed.substr(0, 8), "function"))
            continue;
        lower.resize(line.size());
        std::transform(
            line.begin(), line.end(), lower.begin(), [](char c) { return Platform::LowerAscii(c); });
        if (itemHeader.IsHeaderLine(lower))
            return i;
    }
    return -1;
}

TRemoveResult RemoveBlock(std::string_view blockName, Platform::TTextLines& lines, TAssetLists& lists,
    std::int32_t headerIndex, TRemainingNames* remaining, const std::function<void()>& progress)
{
    TRemoveResult result;
    std::vector<TScriptBlock> blocks = CollectBlocks(lines, progress);

    const TItemHeader itemHeader(blockName);
    // The one block is the item's only when it is the header the scan matched; a header
    // the collection did not see (last line, inside an unterminated body, no blank after
    // "function") leaves another item's block as the only one.
    const auto isItems = [&](const TScriptBlock& block) {
        return blocks.size() == 1 ? block.FirstLine == headerIndex : itemHeader.Names(block.HeaderName);
    };
    // Removing or deleting a block that ran into the next one would take that block along.
    for (const TScriptBlock& block : blocks)
        if (isItems(block) && BodyHoldsHeader(lines, block)) {
            result.Malformed = true;
            if (remaining)
                for (const TScriptBlock& stays : blocks)
                    remaining->Add(stays);
            return result;
        }

    lists.Previews.clear();
    if (blocks.empty())
        return result;

    if (blocks.size() == 1) {
        TScriptBlock& only = blocks.front();
        if (isItems(only)) {
            result.DeleteScriptFile = true;
            AddNames(only, lists);
        } else if (remaining) {
            remaining->Add(only);
        }
        return result;
    }

    std::vector<const TScriptBlock*> matching;
    TRemainingNames others;
    for (TScriptBlock& block : blocks) {
        if (isItems(block)) {
            AddNames(block, lists);
            matching.push_back(&block);
        } else {
            others.Add(block);
            if (remaining)
                remaining->Add(block);
        }
    }
    // From the last to the first, so each removal leaves the recorded lines of the
    // earlier blocks where they were.
    for (auto it = matching.rbegin(); it != matching.rend(); ++it) {
        const TScriptBlock& block = **it;
        lines.Erase(static_cast<std::size_t>(block.FirstLine), static_cast<std::size_t>(block.EndLine));
        result.LinesChanged = true;
    }
    others.RemoveUsed(lists);
    return result;
}

TStripResult StripScript(const Platform::TFileSystem& fileSystem, const std::filesystem::path& scriptFile,
    std::string_view scriptPath, std::string_view blockName, TAssetLists& lists, TRemainingNames* remaining)
{
    Platform::TTextLines lines = fileSystem.LoadHostLines(scriptFile, scriptPath);
    return StripLines(fileSystem, scriptFile, scriptPath, lines, blockName, lists, remaining, {});
}

Platform::TDirEnumeration EnumerateScripts(
    const Platform::TFileSystem& fileSystem, std::string_view importDir)
{
    // Listed as Enumerate lists it, without the stat per entry: kinds come with the names.
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(importDir);
    return folder.Handle.IsOpen()
        ? Platform::TDirEnumeration(std::move(folder.Handle), folder.HostPath, "*.uni", false)
        : Platform::TDirEnumeration(folder.Error);
}

TScanResult ScanScripts(const Platform::TFileSystem& fileSystem, std::string_view importDir,
    std::string_view blockName, TAssetLists& lists, const std::function<void()>& processMessages)
{
    lists.Surfaces.clear();
    lists.Jpegs.clear();
    lists.Bmps.clear();

    Platform::TDirEnumeration scripts = EnumerateScripts(fileSystem, importDir);
    // A folder that exists but cannot be listed would hide the item's block; deleting its
    // pictures and entry then would leave the block without them. No folder at all holds
    // no script file.
    if (!scripts.IsOpen()) {
        if (const auto host = fileSystem.ToHostPath(importDir)) {
            std::error_code ec;
            std::filesystem::directory_iterator probe(*host, ec);
            if (ec && ec != std::errc::no_such_file_or_directory)
                throw Platform::EFileError(std::string(importDir), ec.message());
        }
    }
    const std::string lowerName = Platform::LowerAscii(blockName);
    TRemainingNames remaining; // names of the blocks that stay in the parsed files
    TUnparsedScripts unparsed; // the files that cannot hold the item
    std::string buffer; // the pieces of every file pass through here
    bool anyDeleted = false;
    bool anyFailed = false;
    bool first = true;
    Platform::TSearchRec rec;
    while (scripts.Next(rec)) {
        const bool isFirst = std::exchange(first, false);
        if (Platform::IsDirectoryOrLinkToOne(rec))
            continue;
        if (Platform::Contains(rec.Name, "{")) {
            std::string scriptPath = std::string(importDir) + rec.Name;
            if (!lowerName.empty()
                && !FileHoldsName(fileSystem, rec.HostPath, scriptPath, lowerName, buffer)) {
                unparsed.Keep(rec.HostPath, std::move(scriptPath));
            } else {
                Platform::TTextLines lines = fileSystem.LoadHostLines(rec.HostPath, scriptPath);
                const TStripResult strip = StripLines(fileSystem, rec.HostPath, scriptPath, lines, blockName,
                    lists, &remaining, processMessages);
                if (strip.Malformed)
                    anyFailed = true;
                if (strip.HeaderFound && strip.DeleteScriptFile) {
                    Platform::TFileRemoval removal;
                    removal.Folder = &scripts.Folder();
                    removal.EntryName = rec.DiskName;
                    removal.HostPath = rec.HostPath;
                    removal.DisplayName = scriptPath;
                    removal.Role = Platform::TFileRole::Script;
                    if (fileSystem.RemoveFile(removal))
                        anyDeleted = true;
                    else
                        anyFailed = true;
                }
            }
        }
        if (!isFirst && processMessages)
            processMessages();
    }
    remaining.RemoveUsed(lists);
    unparsed.RemoveUsed(fileSystem, lists, buffer);
    if (anyFailed)
        return TScanResult::ScriptNotDeleted;
    return anyDeleted ? TScanResult::ScriptDeleted : TScanResult::NoScriptDeleted;
}

} // namespace Removal
