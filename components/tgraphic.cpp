// SPDX-License-Identifier: MIT
#include "tgraphic.h"

#include <QPainter>
#include <QPoint>
#include <QRect>

namespace Components {

// Draws whatever Image() yields, unscaled at a point or scaled into a rectangle, and passes change
// reports on to an optional callback.
void TGraphic::Draw(QPainter& painter, const QPoint& topLeft)
{
    const QImage image = Image();
    if (!image.isNull())
        painter.drawImage(topLeft, image);
}

void TGraphic::StretchDraw(QPainter& painter, const QRect& target)
{
    const QImage image = Image();
    if (!image.isNull())
        painter.drawImage(target, image);
}

void TGraphic::Changed() const
{
    // Calling an empty std::function would throw.
    if (onChange_)
        onChange_();
}

} // namespace Components
