// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace Components {

enum class TJPEGPixelFormat : std::uint8_t { jf24Bit, jf8Bit };
enum class TJPEGScale : std::uint8_t { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum class TJPEGPerformance : std::uint8_t { jpBestQuality, jpBestSpeed };

// Declared 1..100, but a fresh view holds 0 until it is set.
using TJPEGQualityRange = std::uint8_t;

// The denominator libjpeg's scale_num/scale_denom gets for a scale (numerator 1).
constexpr unsigned JpegScaleDenominator(TJPEGScale scale)
{
    switch (scale) {
    case TJPEGScale::jsHalf:
        return 2;
    case TJPEGScale::jsQuarter:
        return 4;
    case TJPEGScale::jsEighth:
        return 8;
    case TJPEGScale::jsFullSize:
        break;
    }
    return 1;
}

} // namespace Components
