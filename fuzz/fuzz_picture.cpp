// SPDX-License-Identifier: MIT
// Arbitrary bytes as a picture file, loaded through TPicture as the main window loads a
// preview. The first byte chooses the extension (jpg, bmp, ico) and the JPEG options; the
// rest is the file. Whatever the bytes, loading ends with a picture or an exception, and
// a picture's image has the size it reports.

#include "einvalidgraphic.h"
#include "fileerror.h"
#include "jpegoptions.h"
#include "tgraphic.h"
#include "tjpegimage.h"
#include "tpicture.h"

#include <QCoreApplication>
#include <QImage>
#include <QMessageLogContext>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct TFuzzFolder {
    std::unique_ptr<QCoreApplication> App;
    std::unique_ptr<QTemporaryDir> Dir;
};

TFuzzFolder& Folder()
{
    static TFuzzFolder folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's readers warn about every broken file; at thousands of files a second that is
    // only noise around libFuzzer's own report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Qt's image plugins (ICO) are found through the application object.
    Folder().App = std::make_unique<QCoreApplication>(*argc, *argv);
    Folder().Dir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    static const char* const kExtensions[] = { "jpg", "bmp", "ico", "JPEG" };
    const std::filesystem::path file = std::filesystem::path(Folder().Dir->path().toStdString())
        / (std::string("p.") + kExtensions[choice & 3]);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        Check(static_cast<bool>(out));
    }

    Components::TPicture picture;
    try {
        picture.LoadFromFile(file);
    } catch (const Components::EInvalidGraphic&) {
        Check(picture.Graphic() == nullptr);
        return 0;
    } catch (const Platform::EFileError&) {
        return 0;
    }
    Components::TGraphic* graphic = picture.Graphic();
    Check(graphic != nullptr);
    if (Components::TJPEGImage* jpeg = picture.JpegGraphic()) {
        // The options the framed view applies after loading, then a decode under them.
        jpeg->SetScale(static_cast<Components::TJPEGScale>((choice >> 2) & 3));
        jpeg->SetGrayscale((choice & 0x10) != 0);
        jpeg->SetPerformance((choice & 0x20) != 0 ? Components::TJPEGPerformance::jpBestSpeed
                                                  : Components::TJPEGPerformance::jpBestQuality);
        jpeg->SetPixelFormat((choice & 0x40) != 0 ? Components::TJPEGPixelFormat::jf8Bit
                                                  : Components::TJPEGPixelFormat::jf24Bit);
        jpeg->SetProgressiveDisplay((choice & 0x80) != 0);
        try {
            jpeg->Decode();
        } catch (const Components::EInvalidGraphic&) {
            Check(jpeg->Image().isNull());
            return 0;
        }
    }
    const QImage image = graphic->Image();
    Check(!image.isNull());
    Check(image.width() == graphic->Width() && image.height() == graphic->Height());
    return 0;
}
