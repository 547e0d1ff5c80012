// SPDX-License-Identifier: MIT
#pragma once

// The script-file grammar: block headers, end markers, body text and the texture and
// surface references inside it. Pure text functions; nothing here touches a file.

#include "scriptblock.h"

#include <cstdint>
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

// Reads the block whose header is lines[headerIndex] into block (HeaderName and names)
// and returns the index of the first line after its end marker, or the number of lines
// when there is none (the block then keeps no names).
std::int32_t ParseBlock(const std::vector<std::string>& lines, std::int32_t headerIndex, TScriptBlock& block);

// Collects the blocks of a loaded script file in file order. Turns the TABs of every line
// it examines (all but block bodies, end markers and the last line) into blanks.
std::vector<TScriptBlock> CollectBlocks(std::vector<std::string>& lines);

// Fills block's three name lists from a body text, first the "__furntex(" references,
// then the "roomaddtexmat(" ones, each in the order found.
void ExtractAssetRefs(std::string_view bodyText, TScriptBlock& block);

} // namespace Removal
