// SPDX-License-Identifier: MIT
#include "dialogpictures.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>

namespace Dialogs {

namespace {

const QColor kErrorRed { 224, 0, 0 };
const QColor kCrossWhite { 255, 255, 255 };
const QColor kBubbleBlue { 200, 224, 255 };
const QColor kBubbleOutline { 64, 96, 160 };
const QColor kLetterBlue { 0, 0, 160 };

// No antialiasing anywhere: a blended edge pixel would be neither the key colour nor the
// picture's own, and would show as a yellowish fringe once yellow is made transparent.

void DrawError(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kErrorRed);
    painter.drawEllipse(QRect(4, 4, 40, 40));
    QPen crossPen(kCrossWhite, 6, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(crossPen);
    painter.drawLine(QPoint(15, 15), QPoint(32, 32));
    painter.drawLine(QPoint(32, 15), QPoint(15, 32));
}

void DrawBubble(QPainter& painter)
{
    // Body and a tail down to the left, kept off the bottom-left pixel that carries the key.
    QPainterPath bubble;
    bubble.addEllipse(QRectF(4, 3, 40, 34));
    QPolygonF tail;
    tail << QPointF(12, 30) << QPointF(8, 45) << QPointF(22, 35) << QPointF(12, 30);
    QPainterPath tailPath;
    tailPath.addPolygon(tail);
    bubble = bubble.united(tailPath); // one outline round body and tail
    painter.setPen(QPen(kBubbleOutline, 1));
    painter.setBrush(kBubbleBlue);
    painter.drawPath(bubble);
}

void DrawInformationLetter(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLetterBlue);
    painter.drawEllipse(QRect(21, 8, 6, 6));
    painter.drawRect(QRect(21, 16, 6, 15));
    painter.drawRect(QRect(18, 16, 3, 3)); // serif of the lower-case i
    painter.drawRect(QRect(18, 29, 12, 3));
}

void DrawQuestionMark(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kLetterBlue, 5, Qt::SolidLine, Qt::FlatCap));
    // Arc over the top, from the left round to the lower right, then the stem down the middle.
    painter.drawArc(QRect(16, 7, 16, 14), 160 * 16, -250 * 16);
    painter.drawLine(QPoint(24, 20), QPoint(24, 26));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLetterBlue);
    painter.drawRect(QRect(22, 28, 5, 5));
}

} // namespace

QImage KeyedImage(TPictureKind kind)
{
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    image.fill(kKeyColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
    case TPictureKind::Error:
        DrawError(painter);
        break;
    case TPictureKind::Information:
        DrawBubble(painter);
        DrawInformationLetter(painter);
        break;
    case TPictureKind::Question:
        DrawBubble(painter);
        DrawQuestionMark(painter);
        break;
    }
    return image;
}

QPixmap TransparentPicture(TPictureKind kind)
{
    const QImage image = KeyedImage(kind);
    // The transparent colour is whatever the bottom-left pixel holds (the usual rule for a
    // bitmap with a transparent colour): here the yellow ground.
    const QRgb key = image.pixel(0, kPictureSize - 1);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    return pixmap;
}

} // namespace Dialogs
