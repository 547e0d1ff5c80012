// SPDX-License-Identifier: MIT
#include "tpicture.h"

#include "einvalidgraphic.h"
#include "fileops.h"
#include "tgraphic.h"
#include "tjpegimage.h"
#include "trasterimage.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <utility>

namespace Components {
namespace {

std::string LowerAsciiExtension(const std::filesystem::path& file)
{
    // Only the last suffix counts, so "photo.JPG" gives "jpg". A name without a suffix gives an
    // empty string, which GraphicForExtension() refuses as unknown.
    std::string ext = file.extension().string();
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    // Comparing with A to Z directly keeps the result independent of the locale and leaves
    // non-ASCII bytes as they are.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// The graphic class registered for an extension; metafiles are claimed but have no
// decoder on this platform.
std::unique_ptr<TGraphic> GraphicForExtension(const std::string& ext)
{
    if (ext == "jpg" || ext == "jpeg")
        return std::make_unique<TJPEGImage>();
    if (ext == "bmp")
        return std::make_unique<TRasterImage>("BMP");
    if (ext == "ico")
        return std::make_unique<TRasterImage>("ICO");
    if (ext == "wmf" || ext == "emf")
        throw EInvalidGraphic("Metafiles (." + ext + ") cannot be shown on this platform");
    throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
}

} // namespace

TPicture::TPicture(QObject* parent)
    : QObject(parent)
{
}

TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const std::filesystem::path& hostPath)
{
    // The new graphic is loaded on its own and installed last. If the extension, the read or the
    // decode throws, graphic_ is untouched; and as no callback is attached while loading,
    // listeners hear only the one change from SetGraphic().
    std::unique_ptr<TGraphic> graphic = GraphicForExtension(LowerAsciiExtension(hostPath));
    const QByteArray data = QByteArray::fromStdString(Platform::ReadFileBytes(hostPath));
    graphic->LoadFromBytes(data);
    SetGraphic(std::move(graphic));
}

void TPicture::LoadFromFile(const QString& hostPath)
{
    LoadFromFile(std::filesystem::path(hostPath.toStdString()));
}

void TPicture::Assign(const TPicture& other)
{
    // Without this test, assigning a picture to itself would replace its graphic with a clone and
    // report a change.
    if (&other == this)
        return;
    SetGraphic(other.graphic_ ? other.graphic_->Clone() : nullptr);
}

void TPicture::Clear()
{
    SetGraphic(nullptr);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    // The callback may capture this because the picture owns the graphic. The notification below
    // is sent even for nullptr, so clearing is reported too.
    if (graphic_)
        graphic_->SetOnChange([this] { NotifyChanged(); });
    NotifyChanged();
}

TJPEGImage* TPicture::JpegGraphic() const
{
    return dynamic_cast<TJPEGImage*>(graphic_.get());
}

void TPicture::NotifyChanged()
{
    emit Changed(this);
}

} // namespace Components
