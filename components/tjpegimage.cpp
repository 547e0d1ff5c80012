// SPDX-License-Identifier: MIT
#include "tjpegimage.h"

#include "ejpegerror.h"
#include "jpegdecoder.h"
#include "storeifchanged.h"

#include <memory>
#include <utility>

namespace Components {
namespace {

JpegDecoder::TDecodeOptions OptionsOf(const TJPEGImage& jpeg)
{
    JpegDecoder::TDecodeOptions options;
    // The denominator divides the picture's size, so the output dimensions and the decoded pixels
    // both depend on it.
    options.ScaleDenominator = JpegScaleDenominator(jpeg.Scale());
    options.Grayscale = jpeg.Grayscale();
    options.Fast = jpeg.Performance() == TJPEGPerformance::jpBestSpeed;
    options.Quantize = jpeg.PixelFormat() == TJPEGPixelFormat::jf8Bit;
    options.Buffered = jpeg.ProgressiveDisplay();
    return options;
}

// Resets a flag on every way out of a decode.
class TFlagGuard final {
public:
    explicit TFlagGuard(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~TFlagGuard() { flag_ = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

void TJPEGImage::LoadFromBytes(const QByteArray& data)
{
    // One snapshot of the options serves both calls, so the header's output size and the decoded
    // image belong to the same scale.
    const JpegDecoder::TDecodeOptions options = OptionsOf(*this);
    // Both calls can throw. No member is written until they have returned, so a failed load leaves
    // the previous bytes, sizes and image in place.
    const JpegDecoder::THeader header = JpegDecoder::ReadHeader(data, options);
    QImage image = JpegDecoder::Decode(data, options);
    data_ = data;
    sourceWidth_ = header.Width;
    sourceHeight_ = header.Height;
    outputWidth_ = header.OutputWidth;
    outputHeight_ = header.OutputHeight;
    progressive_ = header.Progressive;
    decoded_ = std::move(image);
    decodedValid_ = true;
    decodeFailed_ = false;
    Changed();
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->data_ = data_;
    copy->sourceWidth_ = sourceWidth_;
    copy->sourceHeight_ = sourceHeight_;
    copy->outputWidth_ = outputWidth_;
    copy->outputHeight_ = outputHeight_;
    copy->progressive_ = progressive_;
    copy->pixelFormat_ = pixelFormat_;
    copy->scale_ = scale_;
    copy->grayscale_ = grayscale_;
    copy->performance_ = performance_;
    copy->progressiveDisplay_ = progressiveDisplay_;
    // During a decode, decoded_ may hold only an unfinished pass, so the copy goes without it. Its
    // decodedValid_ then stays false, and its first Image() call decodes the copied bytes itself.
    if (!decoding_) {
        copy->decoded_ = decoded_;
        copy->decodedValid_ = decodedValid_;
        copy->decodeFailed_ = decodeFailed_;
    }
    return copy;
}

QImage TJPEGImage::Image()
{
    // While a progressive decode reports a pass, drawing shows the picture so far.
    if (decoding_ || decodedValid_ || decodeFailed_ || data_.isEmpty())
        return decoded_;
    // Decode() records a failure in decodeFailed_ before it rethrows, so later calls take the
    // early return above instead of decoding broken data at every draw.
    try {
        return Decode();
    } catch (const EJPEGError&) {
        return QImage();
    }
}

const QImage& TJPEGImage::Decode()
{
    // The decoding_ test stops recursion: a listener that calls Decode() from a pass report gets
    // the partial picture and does not start a second decode. An earlier failure is not tested
    // here, so an explicit call tries again.
    if (decodedValid_ || data_.isEmpty() || decoding_)
        return decoded_;
    TFlagGuard guard(decoding_);
    decoded_ = QImage();
    try {
        // Each pass is stored before Changed() runs, so a listener that calls Image() from the
        // notification already gets the new pass.
        decoded_ = JpegDecoder::Decode(data_, OptionsOf(*this), [this](const QImage& partial) {
            decoded_ = partial;
            Changed();
        });
    } catch (...) {
        decoded_ = QImage();
        decodeFailed_ = true;
        throw;
    }
    // An option changed while a pass was being reported: the result is already stale.
    decodedValid_ = !staleAfterDecode_;
    staleAfterDecode_ = false;
    return decoded_;
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value)
{
    if (StoreIfChanged(pixelFormat_, value))
        DropDecoded();
}

void TJPEGImage::SetScale(TJPEGScale value)
{
    if (!StoreIfChanged(scale_, value))
        return;
    // The size must be updated first, because DropDecoded() reports the change and a listener may
    // read Width() and Height() at once.
    UpdateOutputSize();
    DropDecoded();
}

void TJPEGImage::SetGrayscale(bool value)
{
    if (StoreIfChanged(grayscale_, value))
        DropDecoded();
}

void TJPEGImage::SetPerformance(TJPEGPerformance value)
{
    if (StoreIfChanged(performance_, value))
        DropDecoded();
}

void TJPEGImage::SetProgressiveDisplay(bool value)
{
    // The decoded result is the same either way; only how it arrives differs.
    if (StoreIfChanged(progressiveDisplay_, value))
        Changed();
}

void TJPEGImage::UpdateOutputSize()
{
    if (data_.isEmpty())
        return;
    // libjpeg's own rounding (ceil of width / denominator), from the header already read.
    const unsigned denom = JpegScaleDenominator(scale_);
    // Adding denom - 1 before the integer division rounds up: a width of 1001 at denominator 8
    // gives 1008 / 8 = 126, where plain division would give 125.
    outputWidth_ = static_cast<int>((static_cast<unsigned>(sourceWidth_) + denom - 1) / denom);
    outputHeight_ = static_cast<int>((static_cast<unsigned>(sourceHeight_) + denom - 1) / denom);
}

void TJPEGImage::DropDecoded()
{
    // A running decode still writes to decoded_, so the image is not cleared here. The mark makes
    // Decode() leave decodedValid_ false when it finishes, and the next Image() decodes with the
    // new options.
    if (decoding_) {
        staleAfterDecode_ = true;
        Changed();
        return;
    }
    decoded_ = QImage();
    decodedValid_ = false;
    // Forgetting the failure lets Image() try once more under the changed options.
    decodeFailed_ = false;
    Changed();
}

} // namespace Components
