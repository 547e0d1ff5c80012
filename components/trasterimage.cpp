// SPDX-License-Identifier: MIT
#include "trasterimage.h"

#include "einvalidgraphic.h"

#include <QBuffer>
#include <QImageReader>

#include <memory>
#include <utility>

namespace Components {

TRasterImage::TRasterImage(QByteArray format)
    : format_(std::move(format))
{
}

void TRasterImage::LoadFromBytes(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    // QImageReader reads through the device, so the buffer must be open and must outlive the
    // reader.
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the extension, as the picture chose it; no content sniffing.
    QImageReader reader(&buffer, format_);
    reader.setDecideFormatFromContent(false);
    // The result stays in a local until it is known to be valid, so a failed read throws with
    // image_ unchanged.
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(
            "Invalid " + format_.toStdString() + " picture: " + reader.errorString().toStdString());
    image_ = std::move(image);
    Changed();
}

std::unique_ptr<TGraphic> TRasterImage::Clone() const
{
    auto copy = std::make_unique<TRasterImage>(format_);
    // QImage shares its pixels until one side writes, so this copy is cheap.
    copy->image_ = image_;
    return copy;
}

} // namespace Components
