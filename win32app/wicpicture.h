// SPDX-License-Identifier: MIT
#pragma once

// Preview pictures decoded by the Windows Imaging Component: JPEG, BMP and ICO (its first
// image), into premultiplied 32-bit BGRA rows, top row first.
//
// The view's JPEG options that WIC offers: the scale (a WIC scaler to 1/2, 1/4, 1/8, the
// sizes rounded up as libjpeg rounds them) and grayscale (a conversion through 8-bit gray).
// WIC has no 8-bit palette output of the decoder's own (jf8Bit is drawn as 24-bit), no
// choice of the DCT method (jpBestSpeed decodes as jpBestQuality) and no progressive
// display of the passes of a progressive file (it is shown once decoded).

#include "jpegoptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Win32Ui {

// The largest picture decoded, in pixels (1 GiB of 32-bit pixels would exhaust a small
// machine; this is 256 MiB).
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(64) * 1024 * 1024;

struct TDecodedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // premultiplied BGRA
    bool Jpeg = false;
};

struct TDecodeOptions {
    Components::TJPEGScale Scale = Components::TJPEGScale::jsFullSize;
    bool Grayscale = false;
};

// The picture in bytes, or nothing when it is not a JPEG, BMP or ICO WIC can decode, or
// larger than kMaxPicturePixels; why is then in *reason.
std::optional<TDecodedPicture> DecodePicture(
    std::span<const std::uint8_t> bytes, const TDecodeOptions& options, std::string* reason = nullptr);

} // namespace Win32Ui
