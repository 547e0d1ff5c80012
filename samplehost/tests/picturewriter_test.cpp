// SPDX-License-Identifier: MIT
// The one JPEG encoder: baseline and progressive files that decode to the picture given,
// and libjpeg's own refusals coming back as exceptions without leaks.

#include "picturewriter.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace SampleHost;

namespace {

// The frame marker says how the file was coded: SOF0 baseline, SOF2 progressive.
bool HasMarker(const std::string& jpeg, unsigned char marker)
{
    const char bytes[] = { static_cast<char>(0xff), static_cast<char>(marker), 0 };
    return jpeg.find(bytes) != std::string::npos;
}

} // namespace

TEST(EncodeJpeg, BaselineAndProgressiveDecodeToThePicture)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    for (const bool progressive : { false, true }) {
        const std::string jpeg = EncodeJpeg(image, TJpegEncoding { 95, progressive });
        EXPECT_EQ(HasMarker(jpeg, 0xc2), progressive);
        EXPECT_EQ(HasMarker(jpeg, 0xc0), !progressive);
        const QImage decoded = QImage::fromData(QByteArray::fromStdString(jpeg), "JPG");
        ASSERT_FALSE(decoded.isNull()) << progressive;
        EXPECT_EQ(decoded.size(), image.size());
        const QColor centre = decoded.pixelColor(24, 16);
        EXPECT_NEAR(centre.red(), 200, 4);
        EXPECT_NEAR(centre.green(), 40, 4);
        EXPECT_NEAR(centre.blue(), 90, 4);
    }
}

TEST(EncodeJpeg, RefusalsAreExceptions)
{
    EXPECT_THROW(EncodeJpeg(QImage()), std::runtime_error);
    EXPECT_THROW(EncodeJpeg(0, 10, ItemColour(0)), std::runtime_error);
    // Wider than JPEG can say: libjpeg itself refuses, inside jpeg_start_compress.
    QImage tooWide(70000, 1, QImage::Format_RGB888);
    tooWide.fill(Qt::white);
    try {
        EncodeJpeg(tooWide);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("JPEG encoding failed"), std::string::npos) << error.what();
    }
}
