// SPDX-License-Identifier: MIT
#include "applicationicon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The icon the window shows comes from the program's resources: every size rendered from
// the SVG must be there, at its own size, and actually drawn (not a transparent square).
TEST(ApplicationIcon, HoldsEveryRenderedSizeFromTheResource)
{
    const QIcon icon = Desktop::ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : { ZORVIK_ICON_SIZES }) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image(QStringLiteral(":/icons/%1.png").arg(size));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        const QColor centre = image.pixelColor(size / 2, size / 2);
        EXPECT_EQ(centre.alpha(), 255);
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size));
    }
}

} // namespace
