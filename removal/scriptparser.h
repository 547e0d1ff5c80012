// SPDX-License-Identifier: MIT
#pragma once

// The script-file grammar: block headers, end markers, body text and the texture and
// surface references inside it. Pure text functions; nothing here touches a file.

#include "scriptblock.h"

#include "textlines.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Removal {

// Source with every occurrence of search replaced. Text brought in by a replacement is
// searched again (so "aab" with "ab" -> "b" gives "b"), yet each byte is looked at a
// bounded number of times: the work is linear for shrinking pairs. A replacement that
// contains search would rewrite forever; it is then applied in one left-to-right pass.
// An empty search never matches.
std::string ReplaceAll(std::string_view search, std::string_view replacement, std::string_view source);

// A line as the body text sees it: trimmed, ASCII lower-cased, every blank removed.
std::string NormaliseLine(std::string_view line);

// True for a block header as the collection recognises it: trimmed and lower-cased, the
// line begins with "function " and the rest, trimmed, begins with "furn" or "serv".
// TABs must have been turned into blanks before.
bool IsBlockHeader(std::string_view line);

// True for a line that opens a function block wherever it stands: as IsBlockHeader reads
// it once its TABs are blanks, with a "(" after the name. A body that holds such a line
// has run into the next block, its own end marker missing.
bool IsHeaderLine(std::string_view line);

// A parse calls its progress callback after every this many lines or references, so a
// window keeps handling its messages inside one huge script file.
inline constexpr std::int32_t kProgressEvery = 1 << 16;

// What a block collection reads of each block.
enum class TBlockParts {
    NamesToo, // header name, line range and every name the body references
    RangeOnly, // header name and line range: the body is not read for names
};

// Reads the block whose header is lines[headerIndex] into block (HeaderName and names)
// and returns the index of the first line after its end marker, or the number of lines
// when there is none (the block then keeps no names). The header line is read with its
// TABs as blanks when lines marks it so.
std::int32_t ParseBlock(const Platform::TTextLines& lines, std::int32_t headerIndex, TScriptBlock& block,
    const std::function<void()>& progress = {}, TBlockParts parts = TBlockParts::NamesToo);

// Collects the blocks of a loaded script file in file order. Marks the TABs of every line
// it examines (all but block bodies, end markers and the last line) as blanks, so that
// the line is saved with blanks.
std::vector<TScriptBlock> CollectBlocks(Platform::TTextLines& lines,
    const std::function<void()>& progress = {}, TBlockParts parts = TBlockParts::NamesToo);

// The blocks CollectBlocks finds with TBlockParts::RangeOnly, the lines left unmarked.
std::vector<TScriptBlock> CollectBlockRanges(const Platform::TTextLines& lines);

// Fills block's three name lists from a body text, first the "__furntex(" references,
// then the "roomaddtexmat(" ones, each in the order found.
void ExtractAssetRefs(
    std::string_view bodyText, TScriptBlock& block, const std::function<void()>& progress = {});

} // namespace Removal
