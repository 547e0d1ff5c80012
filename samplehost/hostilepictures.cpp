// SPDX-License-Identifier: MIT
#include "hostilepictures.h"

#include "picturewriter.h"

#include <QImage>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace SampleHost {

namespace {

constexpr unsigned char kMarker = 0xff;
constexpr unsigned char kSof2 = 0xc2;
constexpr unsigned char kDht = 0xc4;
constexpr unsigned char kSos = 0xda;
constexpr unsigned char kEoi = 0xd9;

unsigned char At(const std::string& jpeg, std::size_t i)
{
    if (i >= jpeg.size())
        throw std::runtime_error("JPEG ends inside a segment");
    return static_cast<unsigned char>(jpeg[i]);
}

std::size_t SegmentLength(const std::string& jpeg, std::size_t marker)
{
    return (std::size_t(At(jpeg, marker + 2)) << 8) | At(jpeg, marker + 3);
}

// Where the entropy-coded data that starts at i ends: at the first marker that is neither
// a stuffed 0xff nor a restart marker.
std::size_t EndOfScanData(const std::string& jpeg, std::size_t i)
{
    for (;; ++i) {
        if (At(jpeg, i) != kMarker)
            continue;
        const unsigned char next = At(jpeg, i + 1);
        if (next != 0 && (next < 0xd0 || next > 0xd7))
            return i;
    }
}

struct TScan {
    std::size_t Start = 0; // its DHT segment when one directly precedes, else its SOS
    std::size_t End = 0; // the next marker after its data
};

// Walks the segments of a file written by our own encoder: SOI, then marker segments and
// scans up to EOI. Calls onSegment(marker, position) for every segment.
template <class F> std::vector<TScan> Scans(const std::string& jpeg, F&& onSegment)
{
    std::vector<TScan> scans;
    std::size_t i = 2; // after SOI
    std::size_t lastDht = std::string::npos;
    while (At(jpeg, i) == kMarker && At(jpeg, i + 1) != kEoi) {
        const unsigned char marker = At(jpeg, i + 1);
        onSegment(marker, i);
        const std::size_t next = i + 2 + SegmentLength(jpeg, i);
        if (marker == kSos) {
            const std::size_t end = EndOfScanData(jpeg, next);
            scans.push_back({ lastDht != std::string::npos ? lastDht : i, end });
            lastDht = std::string::npos;
            i = end;
            continue;
        }
        if (marker != kDht)
            lastDht = std::string::npos;
        else if (lastDht == std::string::npos)
            lastDht = i;
        i = next;
    }
    if (At(jpeg, i) != kMarker || At(jpeg, i + 1) != kEoi)
        throw std::runtime_error("JPEG without its end marker");
    return scans;
}

std::string GreyProgressive(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    return EncodeJpeg(image, TJpegEncoding { 75, true });
}

} // namespace

std::string JpegDeclaringSize(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw std::runtime_error("a JPEG frame cannot declare that size");
    std::string jpeg = GreyProgressive(16, 16);
    std::size_t frame = std::string::npos;
    Scans(jpeg, [&](unsigned char marker, std::size_t at) {
        if (marker == kSof2)
            frame = at;
    });
    if (frame == std::string::npos)
        throw std::runtime_error("the encoder wrote no progressive frame");
    // Frame header: marker, length (2), precision (1), height (2), width (2).
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xff);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

std::string JpegWithScans(int width, int height, int scans)
{
    const std::string jpeg = GreyProgressive(width, height);
    const std::vector<TScan> written = Scans(jpeg, [](unsigned char, std::size_t) {});
    if (written.empty() || scans < static_cast<int>(written.size()))
        throw std::runtime_error("fewer scans than the standard script writes");
    const TScan& last = written.back();
    const std::string copy = jpeg.substr(last.Start, last.End - last.Start);
    std::string result = jpeg.substr(0, last.End);
    result.reserve(result.size() + copy.size() * static_cast<std::size_t>(scans - written.size()) + 2);
    for (int n = static_cast<int>(written.size()); n < scans; ++n)
        result += copy;
    result += jpeg.substr(last.End);
    return result;
}

} // namespace SampleHost
