// SPDX-License-Identifier: MIT
// bench_jpeg_decode <file> <1|2|4|8>   decodes the file at scale 1/N through TJPEGImage
// bench_jpeg_decode --generate <file>   writes the 4000 x 3000 benchmark picture
#include "components_benchpicture.h"
#include "tjpegimage.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

// Does one job per process: decodes a JPEG file once at the given scale, or writes the benchmark
// picture. The exit code is 0 on success, 1 when reading, writing or decoding fails, and 2 for a
// wrong command line.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <1|2|4|8> | --generate <file>\n", argv[0]);
        return 2;
    }
    // Tested before the scale is parsed, because the second argument is a file name in this mode.
    if (std::string(argv[1]) == "--generate") {
        QCoreApplication app(argc, argv); // Qt's JPEG writer is a plugin
        return ComponentsBench::WriteBenchJpeg(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    using Components::TJPEGScale;
    TJPEGScale scale = TJPEGScale::jsFullSize;
    // atoi gives 0 for text without a leading number, which lands in the default case with 3 or
    // 16.
    switch (std::atoi(argv[2])) {
    case 1:
        break;
    case 2:
        scale = TJPEGScale::jsHalf;
        break;
    case 4:
        scale = TJPEGScale::jsQuarter;
        break;
    case 8:
        scale = TJPEGScale::jsEighth;
        break;
    default:
        std::fprintf(stderr, "scale must be 1, 2, 4 or 8\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    try {
        Components::TJPEGImage jpeg;
        jpeg.SetScale(scale);
        jpeg.LoadFromBytes(file.readAll()); // decodes
        return jpeg.Width() > 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
