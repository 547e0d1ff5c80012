#include "scriptscan.h"

#include "scriptparser.h"

#include "fileerror.h"
#include "textutil.h"

#include <algorithm>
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

void Append(std::vector<std::string>& list, const std::vector<std::string>& names)
{
    list.insert(list.end(), names.begin(), names.end());
}

void AddNames(const TScriptBlock& block, TAssetLists& lists)
{
    Append(lists.Surfaces, block.SurfaceNames);
    Append(lists.Jpegs, block.JpegNames);
    Append(lists.Bmps, block.BmpNames);
    lists.Previews.push_back(PreviewBaseName(block));
}

// The header test of the scan for one key, on a lower-cased line: "function", the key at
// its first occurrence, then "(" (blanks and TABs allowed between).
bool IsHeaderFor(std::string_view lowerLine, std::string_view key)
{
    const std::size_t at = lowerLine.find(key);
    if (at == std::string_view::npos)
        return false;
    if (Platform::TrimView(lowerLine.substr(0, at)) != "function")
        return false;
    const std::string_view after = Platform::TrimView(lowerLine.substr(at + key.size()));
    return !after.empty() && after.front() == '(';
}

// A link to a directory counts as a directory, as Windows' directory search reports a
// link to a folder: the scan skips it like any folder and never reads it as a script.
bool IsDirectoryEntry(const Platform::TSearchRec& rec)
{
    if (rec.Directory)
        return true;
    std::error_code ec;
    return rec.Link && std::filesystem::is_directory(rec.HostPath, ec);
}

} // namespace

std::vector<TScriptBlock> CollectBlocks(std::vector<std::string>& lines)
{
    std::vector<TScriptBlock> blocks;
    const auto count = static_cast<std::int32_t>(lines.size());
    std::int32_t current = 0;
    while (current < count - 1) {
        std::string& line = lines[current];
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (!IsBlockHeader(line)) {
            ++current;
            continue;
        }
        TScriptBlock& block = blocks.emplace_back();
        block.FirstLine = current;
        block.EndLine = ParseBlock(lines, current, block);
        current = block.EndLine;
    }
    return blocks;
}

std::int32_t FindItemHeader(const std::vector<std::string>& lines, std::string_view blockName)
{
    const std::string lowerName = Platform::LowerAscii(blockName);
    const std::string furnKey = "furn" + lowerName;
    const std::string servKey = "serv" + lowerName;
    std::string lower;
    const auto count = static_cast<std::int32_t>(lines.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        // Only "function" may stand before the key, so most lines need no lower-casing.
        const std::string_view trimmed = Platform::TrimView(line);
        if (trimmed.size() < 8 || !Platform::EqualsIgnoreAsciiCase(trimmed.substr(0, 8), "function"))
            continue;
        lower.resize(line.size());
        std::transform(
            line.begin(), line.end(), lower.begin(), [](char c) { return Platform::LowerAscii(c); });
        if (IsHeaderFor(lower, furnKey) || IsHeaderFor(lower, servKey))
            return i;
    }
    return -1;
}

TRemoveResult RemoveBlock(std::string_view blockName, std::vector<std::string>& lines, TAssetLists& lists,
    std::int32_t headerIndex, TRemainingNames* remaining)
{
    TRemoveResult result;
    lists.Previews.clear();

    const std::vector<TScriptBlock> blocks = CollectBlocks(lines);
    if (blocks.empty())
        return result;

    if (blocks.size() == 1) {
        // The one block is the item's only when it is the header the scan matched; a header
        // the collection did not see (last line, inside an unterminated body, no blank after
        // "function") leaves another item's block as the only one.
        const TScriptBlock& only = blocks.front();
        if (only.FirstLine == headerIndex) {
            result.DeleteScriptFile = true;
            AddNames(only, lists);
        } else if (remaining) {
            remaining->Add(only);
        }
        return result;
    }

    const std::string lowerName = Platform::LowerAscii(blockName);
    const std::string furnKey = "furn" + lowerName;
    const std::string servKey = "serv" + lowerName;
    std::vector<const TScriptBlock*> matching;
    TRemainingNames others;
    for (const TScriptBlock& block : blocks) {
        if (block.HeaderName == furnKey || block.HeaderName == servKey) {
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
        if (static_cast<std::int32_t>(lines.size()) > block.FirstLine)
            lines.erase(lines.begin() + block.FirstLine,
                lines.begin()
                    + std::min<std::int32_t>(block.EndLine, static_cast<std::int32_t>(lines.size())));
        result.LinesChanged = true;
    }
    others.RemoveUsed(lists);
    return result;
}

TStripResult StripScript(const Platform::TFileSystem& fileSystem, const std::filesystem::path& scriptFile,
    std::string_view scriptPath, std::string_view blockName, TAssetLists& lists, TRemainingNames* remaining)
{
    TStripResult result;
    std::vector<std::string> lines = fileSystem.LoadHostLines(scriptFile, scriptPath);
    const std::int32_t header = FindItemHeader(lines, blockName);
    if (header < 0) {
        if (remaining)
            for (const TScriptBlock& block : CollectBlocks(lines))
                remaining->Add(block);
        return result;
    }
    result.HeaderFound = true;
    const TRemoveResult removal = RemoveBlock(blockName, lines, lists, header, remaining);
    if (removal.LinesChanged)
        fileSystem.SaveHostLines(scriptFile, scriptPath, lines);
    result.DeleteScriptFile = removal.DeleteScriptFile;
    return result;
}

TScanResult ScanScripts(const Platform::TFileSystem& fileSystem, std::string_view importDir,
    std::string_view blockName, TAssetLists& lists, const std::function<void()>& processMessages)
{
    lists.Surfaces.clear();
    lists.Jpegs.clear();
    lists.Bmps.clear();

    Platform::TDirEnumeration scripts = fileSystem.Enumerate(importDir, "*.uni");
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
    TRemainingNames remaining;
    bool anyDeleted = false;
    bool anyFailed = false;
    bool first = true;
    Platform::TSearchRec rec;
    while (scripts.Next(rec)) {
        const bool isFirst = std::exchange(first, false);
        if (IsDirectoryEntry(rec))
            continue;
        if (Platform::Contains(rec.Name, "{")) {
            const std::string scriptPath = std::string(importDir) + rec.Name;
            const TStripResult strip
                = StripScript(fileSystem, rec.HostPath, scriptPath, blockName, lists, &remaining);
            if (strip.HeaderFound && strip.DeleteScriptFile) {
                Platform::TFileRemoval removal;
                removal.DirFd = scripts.DirFd();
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
        if (!isFirst && processMessages)
            processMessages();
    }
    remaining.RemoveUsed(lists);
    if (anyFailed)
        return TScanResult::ScriptNotDeleted;
    return anyDeleted ? TScanResult::ScriptDeleted : TScanResult::NoScriptDeleted;
}

} // namespace Removal
