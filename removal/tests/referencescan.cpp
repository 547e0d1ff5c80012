// SPDX-License-Identifier: MIT
#include "referencescan.h"

#include "fileerror.h"
#include "textutil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace Removal::Reference {

namespace {

// The parser's steps, written out plainly so that a faster parser cannot change what the
// yardstick says.

constexpr std::string_view kEndMarker = "furnend()";

// Brings a body line to the form the markers are written in: "FurnEnd ( );" becomes "furnend();".
// Blanks inside quoted names go too, while a TAB inside the line stays.
std::string Normalise(std::string_view line)
{
    std::string out;
    for (const char c : Platform::TrimView(line))
        if (c != ' ')
            out.push_back(Platform::LowerAscii(c));
    return out;
}

// Only text is folded, so lowerPrefix must already be in lower case.
bool StartsWithLower(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size()
        && Platform::LowerAscii(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

bool IsBlockHeader(std::string_view line)
{
    const std::string_view trimmed = Platform::TrimView(line);
    if (!StartsWithLower(trimmed, "function "))
        return false;
    // 9 is the length of "function ", blank included. A TAB in that place does not match, which is
    // why callers turn TABs into blanks first.
    const std::string_view rest = Platform::TrimView(trimmed.substr(9));
    return StartsWithLower(rest, "furn") || StartsWithLower(rest, "serv");
}

// Cuts a name to kMaxNameLength, and the completion to the room left: a name two bytes short of
// the limit gets only ".s" of ".srf".
std::string Stored(std::string_view name, bool complete, std::string_view completion)
{
    std::string stored(name.substr(0, kMaxNameLength));
    if (complete && stored.size() < kMaxNameLength)
        stored.append(completion.substr(0, kMaxNameLength - stored.size()));
    return stored;
}

// Reads the texture and surface name behind each marker in a normalised body. From
// __furntex("wood"),"top", it takes wood.bmp and top.srf.
void Extract(std::string_view rest, std::string_view marker, TScriptBlock& block)
{
    for (;;) {
        const std::size_t found = rest.find(marker);
        if (found == std::string_view::npos)
            return;
        rest = rest.substr(found + marker.size());
        const std::size_t textureEnd = rest.find("\"),\"");
        // The loop still ends: rest has already moved past the marker, so the search runs out of
        // markers.
        if (textureEnd == std::string_view::npos)
            continue;
        const std::string_view texture = rest.substr(0, textureEnd);
        rest = rest.substr(textureEnd + 4);
        // An empty texture adds no name, but the surface after it is still read.
        if (!texture.empty()) {
            if (Platform::Contains(texture, ".jpg"))
                block.JpegNames.push_back(Stored(texture, false, {}));
            else
                block.BmpNames.push_back(Stored(texture, !Platform::Contains(texture, ".bmp"), ".bmp"));
        }
        // rest is not moved past the surface, so the next marker is searched from the surface name
        // on.
        const std::size_t surfaceEnd = rest.find("\",");
        if (surfaceEnd != std::string_view::npos && surfaceEnd > 0) {
            const std::string_view surface = rest.substr(0, surfaceEnd);
            block.SurfaceNames.push_back(Stored(surface, !Platform::Contains(surface, ".srf"), ".srf"));
        }
    }
}

// Fills in the block's names and returns the index of the line after its end marker. Without a
// marker it returns the line count; the block then keeps its header name but gets no texture or
// surface names.
std::int32_t ParseOneBlock(
    const std::vector<std::string>& lines, std::int32_t headerIndex, TScriptBlock& block)
{
    const auto count = static_cast<std::int32_t>(lines.size());
    const std::string header = Platform::LowerAscii(Platform::TrimView(lines[headerIndex]));
    const std::size_t function = header.find("function");
    if (function != std::string::npos) {
        // 8 is the length of "function". From "function servTable (x)" the header name becomes
        // "servtable".
        std::string afterFunction = header.substr(function + 8);
        std::erase(afterFunction, ' ');
        const std::size_t paren = afterFunction.find('(');
        if (paren != std::string::npos)
            block.HeaderName
                = std::string(Platform::TrimView(std::string_view(afterFunction).substr(0, paren))
                                  .substr(0, kMaxNameLength));
    }
    std::string body;
    for (std::int32_t current = headerIndex + 1; current < count; ++current) {
        const std::string line = Normalise(lines[current]);
        if (Platform::StartsWith(line, kEndMarker)) {
            // Two passes over the whole body: names from the first marker come before those from
            // the second, wherever they stand in the text.
            Extract(body, "__furntex(\"", block);
            Extract(body, "roomaddtexmat(\"", block);
            return current + 1;
        }
        body += line;
        // Keeps lines apart in the joined body: a call broken after its opening parenthesis
        // becomes __furntex(;"a" and does not match the marker.
        if (!line.empty() && line.back() != ';')
            body += ';';
    }
    return count;
}

// Only blanks may stand between the key and the parenthesis, so "function furnchair2(" is no
// header for furnchair. Just the first place where the key occurs is looked at.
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

// Drops the four letters of furn or serv: "servtable" gives "__fdlg_table".
std::string PreviewBaseName(const TScriptBlock& block)
{
    return "__fdlg_" + (block.HeaderName.size() > 4 ? block.HeaderName.substr(4) : std::string());
}

void AddNames(const TScriptBlock& block, TAssetLists& lists)
{
    // Name by name, as the lists read: nothing of the lists' own joining is used here.
    for (const std::string_view name : block.SurfaceNames)
        lists.Surfaces.push_back(name);
    for (const std::string_view name : block.JpegNames)
        lists.Jpegs.push_back(name);
    for (const std::string_view name : block.BmpNames)
        lists.Bmps.push_back(name);
    lists.Previews.push_back(PreviewBaseName(block));
}

// Names that stay keep their order and their duplicates.
void EraseUsed(TNameList& list, const std::unordered_set<std::string>& used)
{
    TNameList kept;
    for (const std::string_view name : list)
        if (!used.contains(std::string(name)))
            kept.push_back(name);
    list = std::move(kept);
}

void Insert(std::unordered_set<std::string>& set, const TNameList& names)
{
    for (const std::string_view name : names)
        set.emplace(name);
}

// Each kind is compared only with its own: a bitmap name in use does not hold back an equal
// surface name. Previews are not filtered.
void RemoveUsed(TAssetLists& lists, const std::vector<TScriptBlock>& blocks)
{
    std::unordered_set<std::string> surfaces, jpegs, bmps;
    for (const TScriptBlock& block : blocks) {
        Insert(surfaces, block.SurfaceNames);
        Insert(jpegs, block.JpegNames);
        Insert(bmps, block.BmpNames);
    }
    EraseUsed(lists.Surfaces, surfaces);
    EraseUsed(lists.Jpegs, jpegs);
    EraseUsed(lists.Bmps, bmps);
}

// A body line that opens a block: the item's block then lacks its end marker.
bool OpensBlock(std::string line)
{
    // Works on a copy, so the TABs in the caller's body line stay as they are.
    std::replace(line.begin(), line.end(), '\t', ' ');
    return IsBlockHeader(line)
        && Platform::TrimView(Platform::TrimView(line).substr(9)).find('(') != std::string_view::npos;
}

// EndLine is the line after the block. A block without an end marker reaches to the end of the
// file, so the next header falls inside its range and is found here.
bool IsMalformed(const std::vector<std::string>& lines, const TScriptBlock& block)
{
    for (std::int32_t i = block.FirstLine + 1;
         i < block.EndLine && i < static_cast<std::int32_t>(lines.size()); ++i)
        if (OpensBlock(lines[i]))
            return true;
    return false;
}

} // namespace

std::vector<TScriptBlock> CollectBlocks(std::vector<std::string>& lines)
{
    std::vector<TScriptBlock> blocks;
    const auto count = static_cast<std::int32_t>(lines.size());
    std::int32_t current = 0;
    // The last line is not tried as a header, since no body could follow it. The count is signed
    // so that an empty file gives -1 here and skips the loop.
    while (current < count - 1) {
        std::string& line = lines[current];
        // Changes the caller's lines, so the blanks reach the disk if the file is saved later.
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (!IsBlockHeader(line)) {
            ++current;
            continue;
        }
        TScriptBlock& block = blocks.emplace_back();
        block.FirstLine = current;
        block.EndLine = ParseOneBlock(lines, current, block);
        // EndLine is at least one past the header, so the loop always moves on, and body lines are
        // skipped with their TABs kept.
        current = block.EndLine;
    }
    return blocks;
}

// Returns the first line that heads the item under either prefix, or -1.
std::int32_t FindItemHeader(const std::vector<std::string>& lines, std::string_view blockName)
{
    const std::string lowerName = Platform::LowerAscii(blockName);
    const auto count = static_cast<std::int32_t>(lines.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string lower = Platform::LowerAscii(lines[i]);
        if (IsHeaderFor(lower, "furn" + lowerName) || IsHeaderFor(lower, "serv" + lowerName))
            return i;
    }
    return -1;
}

TRemoveResult RemoveBlock(std::string_view blockName, std::vector<std::string>& lines, TAssetLists& lists,
    std::int32_t headerIndex, std::vector<TScriptBlock>* remaining)
{
    TRemoveResult result;
    const std::vector<TScriptBlock> blocks = CollectBlocks(lines);
    const std::string lowerName = Platform::LowerAscii(blockName);
    for (const TScriptBlock& block : blocks) {
        // A lone block is matched by the position of its header, several blocks by name. The
        // removal below makes the same distinction.
        const bool items = blocks.size() == 1
            ? block.FirstLine == headerIndex
            : block.HeaderName == "furn" + lowerName || block.HeaderName == "serv" + lowerName;
        if (items && IsMalformed(lines, block)) {
            result.Malformed = true;
            // The file stays as it is, so the names of all its blocks, the item's included, count
            // as still in use.
            if (remaining)
                remaining->insert(remaining->end(), blocks.begin(), blocks.end());
            return result;
        }
    }
    // Previews start afresh with each file that gets this far; the other three lists gather names
    // across files.
    lists.Previews.clear();
    if (blocks.empty())
        return result;
    if (blocks.size() == 1) {
        if (blocks.front().FirstLine == headerIndex) {
            // With its only block gone the whole file is to be deleted, so the lines are not
            // edited.
            result.DeleteScriptFile = true;
            AddNames(blocks.front(), lists);
        } else if (remaining) {
            remaining->push_back(blocks.front());
        }
        return result;
    }
    std::vector<const TScriptBlock*> matching;
    std::vector<TScriptBlock> others;
    for (const TScriptBlock& block : blocks) {
        if (block.HeaderName == "furn" + lowerName || block.HeaderName == "serv" + lowerName) {
            AddNames(block, lists);
            matching.push_back(&block);
        } else {
            others.push_back(block);
            if (remaining)
                remaining->push_back(block);
        }
    }
    // From back to front, so that the line numbers of the blocks still to go stay right. With
    // blocks at 0 to 4 and 10 to 14, erasing the first one first would move the second to 5.
    for (auto it = matching.rbegin(); it != matching.rend(); ++it) {
        const TScriptBlock& block = **it;
        if (static_cast<std::int32_t>(lines.size()) > block.FirstLine)
            lines.erase(lines.begin() + block.FirstLine,
                lines.begin()
                    + std::min<std::int32_t>(block.EndLine, static_cast<std::int32_t>(lines.size())));
        result.LinesChanged = true;
    }
    RemoveUsed(lists, others);
    return result;
}

TScanResult ScanScripts(const Platform::TFileSystem& fileSystem, std::string_view importDir,
    std::string_view blockName, TAssetLists& lists, const std::function<void()>& processMessages)
{
    lists.Surfaces.clear();
    lists.Jpegs.clear();
    lists.Bmps.clear();

    Platform::TDirEnumeration scripts = fileSystem.Enumerate(importDir, "*.uni");
    if (!scripts.IsOpen()) {
        // A folder that does not exist simply means no scripts. One that exists but cannot be
        // opened throws, so it is not mistaken for an empty one.
        if (const auto host = fileSystem.ToHostPath(importDir)) {
            std::error_code ec;
            std::filesystem::directory_iterator probe(*host, ec);
            if (ec && ec != std::errc::no_such_file_or_directory)
                throw Platform::EFileError(std::string(importDir), ec.message());
        }
    }
    std::vector<TScriptBlock> remaining;
    bool anyDeleted = false;
    bool anyFailed = false;
    bool first = true;
    Platform::TSearchRec rec;
    while (scripts.Next(rec)) {
        // Taken before the folder check, so a folder listed first also uses up the first turn, the
        // one without a processMessages call.
        const bool isFirst = std::exchange(first, false);
        if (Platform::IsDirectoryOrLinkToOne(rec))
            continue;
        if (Platform::Contains(rec.Name, "{")) {
            // The name is appended directly, so importDir must end in a separator.
            const std::string scriptPath = std::string(importDir) + rec.Name;
            std::vector<std::string> lines = fileSystem.LoadHostLines(rec.HostPath, scriptPath).Strings();
            const std::int32_t header = FindItemHeader(lines, blockName);
            if (header < 0) {
                // The file is not written, but its blocks are collected because their names must
                // survive the final filter.
                for (TScriptBlock& block : CollectBlocks(lines))
                    remaining.push_back(std::move(block));
            } else {
                const TRemoveResult removal = RemoveBlock(blockName, lines, lists, header, &remaining);
                if (removal.Malformed)
                    anyFailed = true;
                // At most one of saving and deleting happens: LinesChanged is set only for files
                // of several blocks, DeleteScriptFile only for a single one.
                if (removal.LinesChanged)
                    fileSystem.SaveHostLines(rec.HostPath, scriptPath, lines);
                if (removal.DeleteScriptFile) {
                    Platform::TFileRemoval file;
                    file.Folder = &scripts.Folder();
                    file.EntryName = rec.DiskName;
                    file.HostPath = rec.HostPath;
                    file.DisplayName = scriptPath;
                    file.Role = Platform::TFileRole::Script;
                    if (fileSystem.RemoveFile(file))
                        anyDeleted = true;
                    else
                        anyFailed = true;
                }
            }
        }
        if (!isFirst && processMessages)
            processMessages();
    }
    // Has to wait until all files are read, since a later script may use a name collected from an
    // earlier one.
    RemoveUsed(lists, remaining);
    // One failure outweighs any number of deletions. Files that only lost some lines count as
    // NoScriptDeleted.
    if (anyFailed)
        return TScanResult::ScriptNotDeleted;
    return anyDeleted ? TScanResult::ScriptDeleted : TScanResult::NoScriptDeleted;
}

} // namespace Removal::Reference
