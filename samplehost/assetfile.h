// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace SampleHost {

enum class TAssetKind { JpegTexture, BmpTexture, Surface, Preview };

// One file on disk that belongs to an item's block.
struct TAssetFile {
    TAssetKind Kind = TAssetKind::JpegTexture;
    // The name the removal lists carry for it (CP1252, lower case, completed with ".bmp" /
    // ".srf"); for a preview the preview base name ("__fdlg_..." without extension).
    std::string Name;
    std::filesystem::path HostPath;
    // Another block of the same script file names it too: deleting the item keeps it.
    bool Shared = false;
};

// The name the removal lists carry for a texture or surface written so in a script:
// ASCII lower case, blanks removed, ".bmp" appended to a texture name without ".jpg" and
// ".bmp", ".srf" to a surface name without ".srf" (pass JpegTexture for any texture).
std::string CompletedName(std::string_view written, TAssetKind kind);

} // namespace SampleHost
