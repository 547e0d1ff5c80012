// SPDX-License-Identifier: MIT
#include "wicpicture.h"

#include "testpictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Components::TJPEGScale;
using Win32Ui::DecodePicture;
using Win32Ui::TDecodedPicture;

// The pattern went through WIC's JPEG encoder (its default quality, chroma subsampled) and
// back: flat areas come back within this much of 255 in a channel.
constexpr int kJpegTolerance = 24;

void ExpectPattern(const TDecodedPicture& picture, int tolerance, int columns)
{
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < columns; ++x) {
            // The borders between the quadrants blur in a JPEG: only their inner parts count.
            if (tolerance > 0
                && (std::abs(x - picture.Width / 2) < 9 || std::abs(y - picture.Height / 2) < 9))
                continue;
            const std::uint32_t want = TestPictures::Pattern(x, y, picture.Width, picture.Height);
            const std::uint32_t got = picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
            for (int shift : { 0, 8, 16 }) {
                const int w = static_cast<int>((want >> shift) & 0xff);
                const int g = static_cast<int>((got >> shift) & 0xff);
                ASSERT_LE(std::abs(w - g), tolerance) << "at " << x << "," << y;
            }
            ASSERT_EQ(got >> 24, 0xffu);
        }
}

TEST(WicPictureTest, DecodesJpeg)
{
    const auto jpeg = DecodePicture(TestPictures::Jpeg(64, 48), {});
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(jpeg->Jpeg);
    EXPECT_EQ(jpeg->Width, 64);
    EXPECT_EQ(jpeg->Height, 48);
    ExpectPattern(*jpeg, kJpegTolerance, 64);
}

TEST(WicPictureTest, DecodesBmp)
{
    const auto bmp = DecodePicture(TestPictures::Bmp(30, 20), {});
    ASSERT_TRUE(bmp);
    EXPECT_FALSE(bmp->Jpeg);
    ExpectPattern(*bmp, 0, 30);
}

TEST(WicPictureTest, DecodesIcoWithItsTransparency)
{
    // The icon's right half is transparent: premultiplied, it is all zero there.
    const auto ico = DecodePicture(TestPictures::Ico(32, 32), {});
    ASSERT_TRUE(ico);
    EXPECT_EQ(ico->Width, 32);
    ExpectPattern(*ico, 0, 16);
    EXPECT_EQ(ico->Pixels[20], 0u);
}

TEST(WicPictureTest, JpegScaleRoundsUpAsLibjpegAndGrayscaleIsGray)
{
    const std::vector<std::uint8_t> bytes = TestPictures::Jpeg(101, 51);
    const struct {
        TJPEGScale Scale;
        int Width, Height;
    } cases[] = { { TJPEGScale::jsHalf, 51, 26 }, { TJPEGScale::jsQuarter, 26, 13 },
        { TJPEGScale::jsEighth, 13, 7 } };
    for (const auto& c : cases) {
        const auto picture = DecodePicture(bytes, { c.Scale, false });
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width, c.Width);
        EXPECT_EQ(picture->Height, c.Height);
    }
    const auto gray = DecodePicture(bytes, { TJPEGScale::jsFullSize, true });
    ASSERT_TRUE(gray);
    for (const std::uint32_t p : gray->Pixels) {
        ASSERT_EQ(p & 0xff, (p >> 8) & 0xff);
        ASSERT_EQ(p & 0xff, (p >> 16) & 0xff);
    }
    // The scale is a JPEG option: a bitmap keeps its size.
    const auto bmp = DecodePicture(TestPictures::Bmp(30, 20), { TJPEGScale::jsHalf, true });
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Width, 30);
}

TEST(WicPictureTest, RefusesOtherFormatsDamageAndHugeSizes)
{
    std::string reason;
    EXPECT_FALSE(DecodePicture(TestPictures::Png(8, 8), {}, &reason));
    EXPECT_EQ(reason, "neither JPEG, BMP nor ICO");
    EXPECT_FALSE(DecodePicture(std::vector<std::uint8_t> { 'n', 'o', 'p', 'e' }, {}, &reason));
    EXPECT_FALSE(DecodePicture({}, {}, &reason));

    // A bitmap header that claims 30000 x 30000 pixels over a few bytes is refused before
    // anything that size is allocated.
    std::vector<std::uint8_t> huge = TestPictures::Bmp(4, 4);
    const std::uint32_t side = 30000;
    for (int i = 0; i < 4; ++i) {
        huge[18 + i] = static_cast<std::uint8_t>(side >> (8 * i));
        huge[22 + i] = static_cast<std::uint8_t>(side >> (8 * i));
    }
    EXPECT_FALSE(DecodePicture(huge, {}, &reason));

    // A JPEG cut short decodes to nothing or to a picture of its full size, never past it.
    std::vector<std::uint8_t> cut = TestPictures::Jpeg(64, 48);
    cut.resize(cut.size() / 2);
    if (const auto partial = DecodePicture(cut, {})) {
        EXPECT_EQ(partial->Pixels.size(), 64u * 48u);
    }
}

} // namespace
