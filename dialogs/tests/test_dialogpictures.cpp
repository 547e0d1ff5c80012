// SPDX-License-Identifier: MIT
#include "dialogpictures.h"

#include <gtest/gtest.h>

using namespace Dialogs;

namespace {

// Checks the drawn pictures pixel by pixel, for each kind in this list. One test looks at the
// keyed image for stray blends of yellow, one compares the masked pixmap with it, and one probes
// chosen points of the figures. A new kind has to be added to this list to be covered by the first
// two.
const TPictureKind kAll[] = { TPictureKind::Error, TPictureKind::Information, TPictureKind::Question };

TEST(DialogPicturesTest, KeyedOnYellowWithoutFringe)
{
    for (TPictureKind kind : kAll) {
        const QImage image = KeyedImage(kind);
        ASSERT_EQ(image.size(), QSize(48, 48));
        EXPECT_EQ(QColor(image.pixel(0, 47)), kKeyColour); // the key is read from the bottom left
        int keyed = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QColor c(image.pixel(x, y));
                if (c == kKeyColour) {
                    ++keyed;
                    continue;
                }
                // A blend of yellow with the picture would stay visible as a yellowish fringe.
                EXPECT_FALSE(c.red() > 160 && c.green() > 160 && c.blue() < 120)
                    << static_cast<int>(kind) << " at " << x << "," << y;
            }
        // Loose bounds against an empty or a flooded picture: of the 2304 pixels more than 200
        // must be ground and more than 600 must belong to the figure.
        EXPECT_GT(keyed, 200);
        EXPECT_LT(keyed, 48 * 48 - 600);
    }
}

TEST(DialogPicturesTest, TransparentExactlyWhereTheKeyColourIs)
{
    for (TPictureKind kind : kAll) {
        const QImage image = KeyedImage(kind);
        const QImage shown = TransparentPicture(kind).toImage();
        ASSERT_EQ(shown.size(), QSize(48, 48));
        int mismatches = 0;
        // Counts errors in both directions, a key pixel left visible as well as a figure pixel
        // made transparent.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                mismatches += (qAlpha(shown.pixel(x, y)) == 0) != (QColor(image.pixel(x, y)) == kKeyColour);
        EXPECT_EQ(mismatches, 0) << static_cast<int>(kind);
    }
}

TEST(DialogPicturesTest, DrawnAsDesigned)
{
    const QImage error = KeyedImage(TPictureKind::Error);
    const QImage info = KeyedImage(TPictureKind::Information);
    const QImage question = KeyedImage(TPictureKind::Question);
    // The colour tests are ranges, so a slightly changed shade still passes.
    const auto isRed = [](QColor c) { return c.red() > 180 && c.green() < 60 && c.blue() < 60; };
    const auto isDarkBlue = [](QColor c) { return c.blue() > 120 && c.red() < 60 && c.green() < 60; };
    const auto isPaleBlue = [](QColor c) { return c.blue() > 200 && c.red() > 150 && c.red() < c.blue(); };
    EXPECT_EQ(QColor(error.pixel(24, 24)), QColor(Qt::white)); // where the two strokes cross
    EXPECT_TRUE(isRed(QColor(error.pixel(24, 8))));
    EXPECT_TRUE(isPaleBlue(QColor(info.pixel(10, 18))));
    EXPECT_TRUE(isDarkBlue(QColor(info.pixel(24, 24)))); // the stem of the i
    EXPECT_TRUE(isPaleBlue(QColor(question.pixel(10, 18))));
    EXPECT_TRUE(isDarkBlue(QColor(question.pixel(24, 30)))); // the dot of the question mark
    // Both share the same bubble, so a difference can come only from the sign drawn on it.
    EXPECT_NE(info, question);
}

} // namespace
