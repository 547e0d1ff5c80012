// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <filesystem>

namespace ComponentsTest {

// A picture with structure in both directions and both colour channels, so scaling,
// channel order and quantisation all show.
QImage TestPattern(int width, int height);

// Writes a JPEG with libjpeg; progressive files get libjpeg's standard scan script.
void WriteJpeg(const QImage& image, const std::filesystem::path& file, bool progressive, int quality = 90);

// A BMP of one colour, written losslessly by Qt.
void WriteSolidBmp(const std::filesystem::path& file, int width, int height, QRgb colour);

} // namespace ComponentsTest
