// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// libjpeg behind a small interface: nothing of libjpeg leaks into the rest of the code.
namespace Components::JpegDecoder {

struct TDecodeOptions {
    unsigned ScaleDenominator = 1; // 1, 2, 4 or 8 (numerator 1)
    bool Grayscale = false;
    bool Fast = false; // fast integer DCT without fancy upsampling
    bool Quantize = false; // 256 colours through libjpeg's colour quantiser
    bool Buffered = false; // buffered-image mode when the file has several scans
};

struct THeader {
    int Width = 0;
    int Height = 0;
    int OutputWidth = 0;
    int OutputHeight = 0;
    bool Progressive = false;
};

// Reads the header and computes the output size under the options. Throws EJPEGError.
THeader ReadHeader(const QByteArray& data, const TDecodeOptions& options);

// Decodes the whole picture: RGB32, Grayscale8 or (quantised) Indexed8. In buffered-image
// mode onPass gets the picture after each output pass (the last pass included). Throws
// EJPEGError for corrupt or truncated data and for a picture too large to hold.
QImage Decode(const QByteArray& data, const TDecodeOptions& options,
    const std::function<void(const QImage&)>& onPass = {});

} // namespace Components::JpegDecoder
