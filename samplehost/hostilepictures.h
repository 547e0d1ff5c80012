// SPDX-License-Identifier: MIT
#pragma once

// Small JPEG files that cost a decoder far more than their size: what a hostile
// installation may hold as a preview. Both are valid enough for libjpeg to start on them.

#include <string>

namespace SampleHost {

// A progressive JPEG of a few hundred bytes whose frame header declares width x height
// (each at most 65535); its scans hold the data of a 16 x 16 picture only.
std::string JpegDeclaringSize(int width, int height);

// A progressive width x height JPEG of one grey with scans scans in all: libjpeg's
// standard script, its last scan repeated. Each copy is a few dozen bytes, yet the decoder
// visits every block of the picture for it.
std::string JpegWithScans(int width, int height, int scans);

} // namespace SampleHost
