// SPDX-License-Identifier: MIT
#include "picturewriter.h"

#include "jpegerrors.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace SampleHost {

namespace {

// Draws two-colour pictures and returns them as the bytes of a JPEG, through libjpeg, or of a BMP,
// through QImage. Pixels asks InBand about each position and fills a packed RGB buffer, which the
// width and height functions wrap in a QImage without copying. Both JPEG overloads end in one
// TJpegCompressor per call, whose Run turns libjpeg errors into exceptions. ItemColour stands
// apart and gives callers a repeatable colour for an index.
bool InBand(int x, int y, int width, int height)
{
    // A band along the diagonal from top right to bottom left, a sixth of the width wide.
    const int along = x * height + y * width;
    const int centre = width * height;
    // For 32 by 24 the centre is 768 and the limit 128: pixel (16, 12) gives 384 + 384 = 768 and
    // is in the band, while (8, 6) gives 384 and is not.
    return std::abs(along - centre) < (width * height) / 6;
}

std::vector<std::uint8_t> Pixels(int width, int height, TColour colour)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool band = InBand(x, y, width, height);
            rgb[i++] = band ? 255 - colour.Red : colour.Red;
            rgb[i++] = band ? 255 - colour.Green : colour.Green;
            rgb[i++] = band ? 255 - colour.Blue : colour.Blue;
        }
    }
    return rgb;
}

// Owns the compressor and the memory buffer that jpeg_mem_dest allocates, on every path.
class TJpegCompressor final {
public:
    TJpegCompressor()
    {
        // The handler goes in first because jpeg_create_compress can already report an error; that
        // call keeps the err pointer while it clears the struct.
        Jpeg::Install(reinterpret_cast<j_common_ptr>(&info_), errors_);
        // Only creation here: a constructor that throws later would skip the destructor.
        Run([this] {
            jpeg_create_compress(&info_);
            created_ = true;
        });
    }
    ~TJpegCompressor()
    {
        if (created_)
            jpeg_destroy_compress(&info_);
        std::free(buffer_);
    }
    TJpegCompressor(const TJpegCompressor&) = delete;
    TJpegCompressor& operator=(const TJpegCompressor&) = delete;

    // rgb is RGB888 (three bytes a pixel, no padding inside a row).
    std::string Encode(const QImage& rgb, const TJpegEncoding& encoding)
    {
        Run([&] {
            jpeg_mem_dest(&info_, &buffer_, &size_);
            info_.image_width = static_cast<JDIMENSION>(rgb.width());
            info_.image_height = static_cast<JDIMENSION>(rgb.height());
            info_.input_components = 3;
            info_.in_color_space = JCS_RGB;
            // The defaults depend on in_color_space and overwrite the quality and scan settings,
            // so the input fields are set before this call and quality and progression after it.
            jpeg_set_defaults(&info_);
            jpeg_set_quality(&info_, encoding.Quality, TRUE);
            if (encoding.Progressive)
                jpeg_simple_progression(&info_);
            jpeg_start_compress(&info_, TRUE);
            // jpeg_write_scanlines advances next_scanline, which ends the loop. Fetching each row
            // by constScanLine copes with padding between QImage rows.
            while (info_.next_scanline < info_.image_height) {
                JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info_.next_scanline)));
                jpeg_write_scanlines(&info_, &row, 1);
            }
            jpeg_finish_compress(&info_);
        });
        return std::string(reinterpret_cast<const char*>(buffer_), size_);
    }

private:
    // Runs libjpeg calls; a libjpeg error becomes std::runtime_error once back in C++ frames.
    template <class F> void Run(F&& calls)
    {
        if (!Jpeg::Guarded(errors_, calls))
            throw std::runtime_error(std::string("JPEG encoding failed: ") + errors_.Message);
    }

    jpeg_compress_struct info_ {};
    Jpeg::TErrorManager errors_ {};
    bool created_ = false;
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

} // namespace

std::string EncodeJpeg(const QImage& image, const TJpegEncoding& encoding)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw std::runtime_error("JPEG encoding failed: empty picture");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        throw std::runtime_error("JPEG encoding failed: picture too large");
    TJpegCompressor compressor;
    return compressor.Encode(rgb, encoding);
}

std::string EncodeJpeg(int width, int height, TColour colour, int quality)
{
    if (width <= 0 || height <= 0)
        throw std::runtime_error("JPEG encoding failed: empty picture");
    const std::vector<std::uint8_t> rgb = Pixels(width, height, colour);
    // The stride is explicit because QImage would otherwise assume rows aligned to four bytes, 32
    // instead of 30 for a width of 10. The view borrows rgb, which must outlive it.
    const QImage view(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    return EncodeJpeg(view, TJpegEncoding { quality, false });
}

std::string EncodeBmp(int width, int height, TColour colour)
{
    const std::vector<std::uint8_t> rgb = Pixels(width, height, colour);
    const QImage view(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A zero width or height gives a null view and so ends in the exception here.
    if (view.isNull() || !view.save(&buffer, "BMP"))
        throw std::runtime_error("BMP encoding failed");
    return bytes.toStdString();
}

TColour ItemColour(int index)
{
    // Hues spaced by the golden angle stay apart for any number of items.
    const double hue = std::fmod(index * 137.508, 360.0) / 60.0;
    // Index 1 gives 137.508 / 60 = 2.29, so sector 2 with f = 0.29, up = 98 and the colour { 40,
    // 240, 98 }. One channel stays at 240, one at 40, and the third rises in even sectors and
    // falls in odd ones.
    const int sector = static_cast<int>(hue);
    const double f = hue - sector;
    const auto up = static_cast<std::uint8_t>(40 + 200 * f);
    const auto down = static_cast<std::uint8_t>(240 - 200 * f);
    switch (sector % 6) {
    case 0:
        return { 240, up, 40 };
    case 1:
        return { down, 240, 40 };
    case 2:
        return { 40, 240, up };
    case 3:
        return { 40, down, 240 };
    case 4:
        return { up, 40, 240 };
    default:
        return { 240, 40, down };
    }
}

} // namespace SampleHost
