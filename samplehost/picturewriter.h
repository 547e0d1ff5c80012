// SPDX-License-Identifier: MIT
#pragma once

// Sample pictures: a solid colour with a pattern, so that every item's preview can be told
// apart on screen and by its pixels.

#include <QImage>

#include <cstdint>
#include <string>

namespace SampleHost {

struct TColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

struct TJpegEncoding {
    int Quality = 90;
    bool Progressive = false; // libjpeg's standard scan script
};

// The one JPEG encoder of the sample pictures, the tests and the benchmarks: libjpeg,
// RGB (any QImage format is converted). Raises std::runtime_error on failure; libjpeg's
// errors come back through its error handler, never as an exception through its frames.
std::string EncodeJpeg(const QImage& image, const TJpegEncoding& encoding = {});

// The pattern is a diagonal band of the inverse colour over the solid colour; the middle of
// the top left quarter always shows the solid colour.
// Encodes the picture as a baseline JPEG. Raises std::runtime_error on failure.
std::string EncodeJpeg(int width, int height, TColour colour, int quality = 90);

// The same picture as a 24-bit BMP (through QImage). Raises std::runtime_error on failure.
std::string EncodeBmp(int width, int height, TColour colour);

// A distinct, saturated colour for the n-th item.
TColour ItemColour(int index);

} // namespace SampleHost
