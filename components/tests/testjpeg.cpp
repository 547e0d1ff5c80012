// SPDX-License-Identifier: MIT
#include "testjpeg.h"

#include "picturewriter.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <ios>
#include <stdexcept>
#include <string>

namespace ComponentsTest {

// Makes picture files for tests: a pattern computed pixel by pixel, a JPEG encoded in memory
// before its bytes are written, and a one-colour BMP saved through Qt. Both writers throw
// std::runtime_error with the path when the file cannot be written, so a test stops there instead
// of running on a missing file.
QImage TestPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgb((x * 255) / std::max(1, width - 1), ((x / 8 + y / 8) % 2) ? 200 : 40,
                    (y * 255) / std::max(1, height - 1)));
    return image;
}

void WriteJpeg(const QImage& image, const std::filesystem::path& file, bool progressive, int quality)
{
    const std::string bytes
        = SampleHost::EncodeJpeg(image, SampleHost::TJpegEncoding { quality, progressive });
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows only then still sets the state
    // tested below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void WriteSolidBmp(const std::filesystem::path& file, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(QString::fromStdString(file.string()), "BMP"))
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace ComponentsTest
