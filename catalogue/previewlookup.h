// SPDX-License-Identifier: MIT
#pragma once

// Finding an item's preview picture in the Agency directory's picture trees.

#include "tmoebelitem.h"

#include "fileops.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Catalogue {

// The search prefix of a block name: "__fdlg_" + blockName, ASCII letters lower-cased.
std::string PreviewPrefix(std::string_view blockName);

// The prefixes an item's preview is searched by, in order. Service items usually share the
// furniture's preview: with servRule (furniture) a block name beginning with "serv" (in
// any case) is first searched without those four letters; then the block name itself.
std::vector<std::string> PreviewPrefixes(std::string_view blockName, bool servRule);

// True when fileName, ASCII letters lower-cased, begins with prefix + "." and ends in
// ".jpg" or ".bmp". prefix must be lower-case already.
bool MatchesPreviewName(std::string_view fileName, std::string_view prefix);

// The first preview file for prefix in dir (a Windows path ending with a backslash) and
// its subdirectories whose names contain no full stop, depth first in the file system's
// order: dir + the relative path with the names as enumerated, or "" when there is none
// or dir names nothing. Links are never descended into.
std::string FindPreviewFile(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view prefix);

// The change handler's search for the selected item: with servRule (furniture) a block
// name beginning with "serv" is first searched without those four letters, at every call;
// then, while nothing is known, the block name itself, each time under agencyDir + "JPG\"
// and then agencyDir + "BMP\". The result is cached in item.PreviewFile(), so a found path
// is not searched again; a failed search is. Returns item.PreviewFile(). progress, when
// given, is called for every file the walks meet (a window tells a long search by it).
const std::string& LookupPreview(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    TMoebelItem& item, bool servRule, const std::function<void()>& progress = {});

// One preview lookup of LookupPreviews: the item and whether the furniture rule applies.
struct TPreviewRequest {
    TMoebelItem* Item = nullptr;
    bool ServRule = false;
};

// LookupPreview for each request (distinct items), with the same results as the calls one
// after the other, but each picture tree walked at most once for all of them: a walk looks
// for every name still needed and ends as soon as every request's answer is decided.
void LookupPreviews(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    std::span<const TPreviewRequest> requests, const std::function<void()>& progress = {});

} // namespace Catalogue
