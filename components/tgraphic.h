// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <utility>

class QPainter;
class QPoint;
class QRect;

namespace Components {

// One decoded picture of some format. A TPicture holds at most one and hears of its
// changes through the change callback.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    // Decodes the whole content of a file; throws EInvalidGraphic (or a subclass).
    virtual void LoadFromBytes(const QByteArray& data) = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // The picture as it is drawn; a null image when there is nothing to draw.
    virtual QImage Image() = 0;

    void Draw(QPainter& painter, const QPoint& topLeft);
    void StretchDraw(QPainter& painter, const QRect& target);

    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

protected:
    TGraphic() = default;
    void Changed() const;

private:
    std::function<void()> onChange_;
};

} // namespace Components
