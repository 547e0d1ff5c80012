// SPDX-License-Identifier: MIT
#include "framing.h"

#include <cmath>

namespace Components {
namespace {

// trunc(a / b * c): dividing first forms no product of two 32-bit values, and extended
// precision keeps the rounding of the quotient from moving the truncated result.
std::int32_t ScaledExtent(std::int32_t a, std::int32_t b, std::int32_t c)
{
    const long double value
        = static_cast<long double>(a) / static_cast<long double>(b) * static_cast<long double>(c);
    return static_cast<std::int32_t>(std::trunc(value));
}

} // namespace

TRect FitRect(std::int32_t boxW, std::int32_t boxH, std::int32_t picW, std::int32_t picH)
{
    // A control smaller than its frame and caption leaves no box: nothing to fit into
    // (and the scaling below would divide by a zero height).
    if (boxW <= 0 || boxH <= 0 || picW <= 0 || picH <= 0)
        return TRect {};
    if (picH > boxH && picW > boxW) {
        const std::int32_t hs = ScaledExtent(boxW, picW, picH);
        if (hs > boxH)
            return TRect { 0, 0, ScaledExtent(boxH, hs, boxW), boxH };
        return TRect { 0, 0, boxW, hs };
    }
    if (picH > boxH)
        return TRect { 0, 0, ScaledExtent(boxH, picH, picW), boxH };
    if (picW > boxW)
        return TRect { 0, 0, boxW, ScaledExtent(boxW, picW, picH) };
    return TRect { 0, 0, picW, picH };
}

TRect CenterRect(const TRect& outer, const TRect& inner)
{
    const std::int32_t left = outer.Left + outer.Width() / 2 - inner.Width() / 2;
    const std::int32_t top = outer.Top + outer.Height() / 2 - inner.Height() / 2;
    return TRect { left, top, inner.Right + (left - inner.Left), inner.Bottom + (top - inner.Top) };
}

TRect PictureArea(const TFraming& framing)
{
    TRect area { 0, 0, framing.Width, framing.Height };
    if (framing.Frame3D)
        area = TRect { framing.BevelWidth, framing.BevelWidth, framing.Width - framing.BevelWidth,
            framing.Height - framing.BevelWidth };
    area.Bottom -= framing.CaptionHeight;
    return area;
}

TRect PlacePicture(const TFraming& framing, std::int32_t picW, std::int32_t picH)
{
    const TRect area = PictureArea(framing);
    TRect placed = framing.StretchRatio ? FitRect(area.Width(), area.Height(), picW, picH)
                                        : TRect { 0, 0, picW, picH };
    if (framing.Frame3D)
        placed = TRect { placed.Left + framing.BevelWidth, placed.Top + framing.BevelWidth,
            placed.Right + framing.BevelWidth, placed.Bottom + framing.BevelWidth };
    if (framing.CenterView)
        placed = CenterRect(area, placed);
    return placed;
}

} // namespace Components
