// SPDX-License-Identifier: MIT
#pragma once

// What `show` tells about one item: its blocks, which of their names only it uses, and
// its preview files.

#include "installation.h"
#include "previewindex.h"
#include "scriptsurvey.h"

#include <string>
#include <vector>

namespace Cli {

enum class TNameKind { JpegTexture, BmpTexture, Surface };

const char* NameKindName(TNameKind kind); // "jpeg-texture", "bmp-texture", "surface"

struct TBlockRef {
    std::string HeaderName;
    std::string ScriptPath; // Windows path
};

struct TNameUse {
    TNameKind Kind = TNameKind::JpegTexture;
    std::string Name;
    std::vector<TBlockRef> AlsoUsedBy; // empty: only this item uses it
};

struct TItemBlock {
    std::string ScriptPath; // Windows path
    std::string HeaderName;
    std::int32_t FirstLine = 0; // 1-based, header line
    std::int32_t LastLine = 0; // 1-based, end marker (the file's last line when none)
    std::vector<TNameUse> Names;
};

struct TItemReport {
    TListedItem Item;
    std::vector<TItemBlock> Blocks;
    std::vector<std::string> Previews; // Windows paths
};

// scripts must be surveyed with the item's block name as the one probe. The blocks come
// from the candidate script files that hold the item's header, as the
// deletion finds them; "also used by" counts every other block of every candidate file,
// as the deletion's check of what stays does.
TItemReport ReportItem(
    const TListedItem& item, const std::vector<TSurveyedScript>& scripts, const TPreviewIndex& previews);

} // namespace Cli
