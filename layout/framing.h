// SPDX-License-Identifier: MIT
#pragma once

// Where the framed image view puts its picture: the shrink-to-fit and centring rules and
// the box the frame and the caption leave. Arithmetic only, shared by the Qt view and the
// Win32 one.

#include "trect.h"

#include <cstdint>

namespace Components {

// Shrinks (never enlarges) a picture of PicW x PicH to fit a box of BoxW x BoxH, keeping
// its proportions; the result's top-left corner is (0, 0). Extents are computed in
// extended precision and truncated toward zero. Any box, empty or negative included, is
// accepted.
TRect FitRect(std::int32_t boxW, std::int32_t boxH, std::int32_t picW, std::int32_t picH);
// Inner moved, keeping its size, so that it is centred in Outer (halves truncated).
TRect CenterRect(const TRect& outer, const TRect& inner);

// How a view of width x height frames its picture.
struct TFraming {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool Frame3D = false;
    std::int32_t BevelWidth = 1;
    // The caption band's height at the bottom; 0 without a caption.
    std::int32_t CaptionHeight = 0;
    bool StretchRatio = false;
    bool CenterView = false;
};

// The box inside the frame and above the caption band.
TRect PictureArea(const TFraming& framing);

// Where a picture of picW x picH (both above 0) is drawn: at its own size in the frame's
// top-left corner, shrunk to the area with StretchRatio, centred in the area with CenterView.
TRect PlacePicture(const TFraming& framing, std::int32_t picW, std::int32_t picH);

} // namespace Components
