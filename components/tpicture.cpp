#include "tpicture.h"
#include "uniquefd.h"

#include "einvalidgraphic.h"
#include "epicturefileerror.h"
#include "tjpegimage.h"
#include "trasterimage.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Components {
namespace {

[[noreturn]] void ThrowFileError(const std::filesystem::path& file, int error)
{
    throw EPictureFileError("Cannot read picture file " + file.string() + ": " + std::strerror(error));
}

QByteArray ReadFileBytes(const std::filesystem::path& file)
{
    Platform::TUniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowFileError(file, errno);
    QByteArray data;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(file, errno);
        }
        if (got == 0)
            break;
        data.append(chunk, static_cast<qsizetype>(got));
    }
    return data;
}

std::string LowerAsciiExtension(const std::filesystem::path& file)
{
    std::string ext = file.extension().string();
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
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
    std::unique_ptr<TGraphic> graphic = GraphicForExtension(LowerAsciiExtension(hostPath));
    const QByteArray data = ReadFileBytes(hostPath);
    graphic->LoadFromBytes(data);
    SetGraphic(std::move(graphic));
}

void TPicture::LoadFromFile(const QString& hostPath)
{
    LoadFromFile(std::filesystem::path(hostPath.toStdString()));
}

void TPicture::Assign(const TPicture& other)
{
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
