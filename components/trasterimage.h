// SPDX-License-Identifier: MIT
#pragma once

#include "tgraphic.h"

#include <QByteArray>
#include <QImage>

#include <memory>

namespace Components {

// BMP and ICO pictures, decoded by Qt's image readers.
class TRasterImage final : public TGraphic {
public:
    // format is Qt's reader name: "BMP" or "ICO".
    explicit TRasterImage(QByteArray format);

    void LoadFromBytes(const QByteArray& data) override;
    std::unique_ptr<TGraphic> Clone() const override;
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    QImage Image() override { return image_; }

    const QByteArray& Format() const { return format_; }

private:
    QByteArray format_;
    QImage image_;
};

} // namespace Components
