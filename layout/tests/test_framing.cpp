// SPDX-License-Identifier: MIT
#include "framing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace Components {
namespace {

// Checks the image view's placement arithmetic with literal rectangles, from the single steps to
// their combination. FitRect and CenterRect are tested alone first, then PlacePicture, which works
// out the area inside the frame and above the caption and applies those two steps as its options
// ask. Each table row names its test and holds the inputs and the expected result. Rectangles are
// given by their left, top, right and bottom edges.
struct TFitCase {
    const char* Name;
    std::int32_t BoxW, BoxH, PicW, PicH;
    TRect Expected;
};

class FitRectTest : public ::testing::TestWithParam<TFitCase> { };

TEST_P(FitRectTest, ShrinksKeepingProportionsWithTruncation)
{
    const TFitCase& c = GetParam();
    EXPECT_EQ(FitRect(c.BoxW, c.BoxH, c.PicW, c.PicH), c.Expected);
}

// 880 x 1760 takes two scalings: the width gives a height of 220 / 880 * 1760 = 440, still too
// high, so the width becomes 220 / 440 * 220 = 110. 300 x 200 gives 146.67, truncated to 146. The
// huge picture would overflow if two extents were multiplied in 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, FitRectTest,
    ::testing::Values(TFitCase { "WiderThanHigh", 220, 220, 440, 330, { 0, 0, 220, 165 } },
        TFitCase { "SecondScalingFromTruncatedHeight", 220, 220, 880, 1760, { 0, 0, 110, 220 } },
        TFitCase { "OnlyTooHigh", 220, 220, 200, 880, { 0, 0, 50, 220 } },
        TFitCase { "OnlyTooWideTruncates", 220, 220, 300, 200, { 0, 0, 220, 146 } },
        TFitCase { "SmallerStaysNatural", 220, 220, 100, 50, { 0, 0, 100, 50 } },
        TFitCase { "EqualCountsAsFitting", 220, 220, 220, 220, { 0, 0, 220, 220 } },
        TFitCase { "TruncatesNotRounds", 100, 100, 300, 200, { 0, 0, 100, 66 } },
        TFitCase { "HugePicture", 220, 220, INT32_MAX, INT32_MAX, { 0, 0, 220, 220 } },
        TFitCase { "EmptyBox", 0, 220, 300, 300, { 0, 0, 0, 0 } },
        TFitCase { "NegativeBox", -5, -5, 300, 300, { 0, 0, 0, 0 } }),
    [](const auto& info) { return std::string(info.param.Name); });

struct TCenterCase {
    const char* Name;
    TRect Outer, Inner, Expected;
};

class CenterRectTest : public ::testing::TestWithParam<TCenterCase> { };

TEST_P(CenterRectTest, MovesWithoutResizing)
{
    const TCenterCase& c = GetParam();
    EXPECT_EQ(CenterRect(c.Outer, c.Inner), c.Expected);
}

// Each extent is halved by itself before subtracting: 220 / 2 - 101 / 2 = 110 - 50 = 60, where
// halving the difference would give 59. An inner rectangle larger than the outer one gets negative
// edges and isn't clipped.
INSTANTIATE_TEST_SUITE_P(Cases, CenterRectTest,
    ::testing::Values(TCenterCase { "Vertical", { 0, 0, 220, 220 }, { 0, 0, 220, 146 }, { 0, 37, 220, 183 } },
        TCenterCase { "BothOddSizes", { 0, 0, 220, 205 }, { 0, 0, 101, 51 }, { 60, 77, 161, 128 } },
        TCenterCase {
            "OffsetInnerMovesByDelta", { 1, 1, 219, 219 }, { 1, 1, 51, 21 }, { 85, 100, 135, 120 } },
        TCenterCase {
            "LargerInnerGoesNegative", { 0, 0, 100, 100 }, { 0, 0, 300, 301 }, { -100, -100, 200, 201 } }),
    [](const auto& info) { return std::string(info.param.Name); });

struct TPlaceCase {
    const char* Name;
    // The rows fill this by position, so reordering the fields of TFraming would change their
    // meaning.
    TFraming Framing;
    std::int32_t PicW, PicH;
    TRect Expected;
};

class PlacePictureTest : public ::testing::TestWithParam<TPlaceCase> { };

TEST_P(PlacePictureTest, FramesStretchesAndCentres)
{
    const TPlaceCase& c = GetParam();
    EXPECT_EQ(PlacePicture(c.Framing, c.PicW, c.PicH), c.Expected);
}

// With the caption the area is 100 x 86, so the top is 86 / 2 - 10 / 2 = 38. In the framed case it
// is 2 + 216 / 2 - 162 / 2 = 29.
INSTANTIATE_TEST_SUITE_P(Cases, PlacePictureTest,
    ::testing::Values(
        // The main window's views: no option, the picture at its size in the corner, cut by the view.
        TPlaceCase { "Plain", { 220, 220 }, 400, 300, { 0, 0, 400, 300 } },
        TPlaceCase { "Stretched", { 220, 220, false, 1, 0, true }, 400, 300, { 0, 0, 220, 165 } },
        // The area (2, 2)-(218, 218): shrunk to 216 x 162, moved by the bevel, then centred.
        TPlaceCase {
            "FramedStretchedCentred", { 220, 220, true, 2, 0, true, true }, 400, 300, { 2, 29, 218, 191 } },
        // A 14-pixel caption band takes the area's bottom; a small picture is not enlarged.
        TPlaceCase {
            "CaptionCentredSmall", { 100, 100, false, 1, 14, false, true }, 20, 10, { 40, 38, 60, 48 } }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Components
