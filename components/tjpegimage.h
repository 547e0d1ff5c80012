// SPDX-License-Identifier: MIT
#pragma once

#include "jpegoptions.h"
#include "tgraphic.h"

#include <QByteArray>
#include <QImage>

#include <memory>

namespace Components {

// A JPEG picture: keeps the file's bytes and decodes them with libjpeg under the current
// options. Changing an option that alters the result drops the decoded image; the next
// Image() decodes again. Every changed option reports a change.
class TJPEGImage final : public TGraphic {
public:
    TJPEGImage() = default;

    // Reads the header and decodes at once with the current options, so broken or
    // truncated data is reported here (EJPEGError) and not when the picture is drawn.
    void LoadFromBytes(const QByteArray& data) override;
    std::unique_ptr<TGraphic> Clone() const override;

    // The size of the decoded picture: the file's size under the current scale.
    int Width() const override { return outputWidth_; }
    int Height() const override { return outputHeight_; }
    // Decodes when needed. A decoding failure yields a null image (drawing shows
    // nothing); Decode() reports it instead.
    QImage Image() override;
    // Decodes now when needed; throws EJPEGError on corrupt or truncated data.
    const QImage& Decode();

    // The file's own size, independent of the scale.
    int SourceWidth() const { return sourceWidth_; }
    int SourceHeight() const { return sourceHeight_; }
    bool Progressive() const { return progressive_; }

    TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TJPEGPixelFormat value);
    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale value);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool value);
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance value);
    // With it on, a progressive file is decoded in libjpeg's buffered-image mode and
    // every finished output pass is reported as a change, Image() then giving the
    // picture as far as it has arrived.
    bool ProgressiveDisplay() const { return progressiveDisplay_; }
    void SetProgressiveDisplay(bool value);

private:
    void UpdateOutputSize();
    void DropDecoded();

    QByteArray data_;
    QImage decoded_;
    bool decodedValid_ = false;
    bool decodeFailed_ = false;
    bool decoding_ = false;
    bool staleAfterDecode_ = false;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    bool progressive_ = false;
    TJPEGPixelFormat pixelFormat_ = TJPEGPixelFormat::jf24Bit;
    TJPEGScale scale_ = TJPEGScale::jsFullSize;
    bool grayscale_ = false;
    TJPEGPerformance performance_ = TJPEGPerformance::jpBestQuality;
    bool progressiveDisplay_ = false;
};

} // namespace Components
