// SPDX-License-Identifier: MIT
#pragma once

#include "picturewriter.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <string>

namespace ComponentsBench {

// A photo-like 4000 x 3000 picture (gradients, texture and noise, so the entropy coder
// has real work), saved as a baseline JPEG at quality 90.
inline bool WriteBenchJpeg(const QString& file, int width = 4000, int height = 3000)
{
    QImage image(width, height, QImage::Format_RGB32);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 3) - 2; // sensor-like grain
            const int r = (x * 255 / width + noise) & 255;
            const int g = ((((x / 37) ^ (y / 23)) & 1) ? 180 : 60) + noise;
            const int b = (y * 255 / height + ((x * y) >> 12)) & 255;
            line[x] = qRgb(r, std::clamp(g, 0, 255), b);
        }
    }
    std::string bytes;
    try {
        bytes = SampleHost::EncodeJpeg(image, SampleHost::TJpegEncoding { 90, false });
    } catch (const std::exception&) {
        return false;
    }
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

} // namespace ComponentsBench
