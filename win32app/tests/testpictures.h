// SPDX-License-Identifier: MIT
#pragma once

// Pictures for the tests, made in memory: BMP and ICO by hand, JPEG and PNG by WIC's own
// encoders, from a pattern whose every pixel is known.

#include <cstdint>
#include <vector>

namespace TestPictures {

// The pattern's colour at (x, y) as 0xRRGGBB: four quadrants of red, green, blue and white.
std::uint32_t Pattern(int x, int y, int width, int height);

std::vector<std::uint8_t> Bmp(int width, int height);
// A 32-bit icon whose left half is opaque pattern and right half fully transparent.
std::vector<std::uint8_t> Ico(int width, int height);
std::vector<std::uint8_t> Jpeg(int width, int height);
std::vector<std::uint8_t> Png(int width, int height);

} // namespace TestPictures
