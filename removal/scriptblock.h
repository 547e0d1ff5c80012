// SPDX-License-Identifier: MIT
#pragma once

#include "namelist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Removal {

// Names and header of a script block are cut to this many bytes when stored.
inline constexpr std::size_t kMaxNameLength = 50;

// One function block of a script file, as ParseBlock reads it. The name lists have no
// fixed capacity: a block keeps every name it references, in the order found, so that
// every name it uses can protect its file. The three lists of one parse share one table
// of the distinct names.
struct TScriptBlock {
    std::string HeaderName; // with its "furn" or "serv" prefix
    TNameList SurfaceNames; // each with ".srf"
    TNameList BmpNames; // each with ".bmp"
    TNameList JpegNames; // each containing ".jpg"
    std::int32_t FirstLine = 0; // index of the header line
    std::int32_t EndLine = 0; // first line after the end marker

    std::int32_t SurfaceCount() const { return static_cast<std::int32_t>(SurfaceNames.size()); }
    std::int32_t BmpCount() const { return static_cast<std::int32_t>(BmpNames.size()); }
    std::int32_t JpegCount() const { return static_cast<std::int32_t>(JpegNames.size()); }
};

// The four name lists a removal fills and the delete workflow works through, in insertion
// order with duplicates kept.
struct TAssetLists {
    TNameList Surfaces; // surface files below Srf\, each with ".srf"
    TNameList Jpegs; // JPEG textures below JPG\, each containing ".jpg"
    TNameList Bmps; // BMP textures below BMP\, each with ".bmp"
    std::vector<std::string> Previews; // "__fdlg_" + header name without its prefix, no extension

    void Clear()
    {
        Surfaces.clear();
        Jpegs.clear();
        Bmps.clear();
        Previews.clear();
    }
};

} // namespace Removal
