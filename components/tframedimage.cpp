// SPDX-License-Identifier: MIT
#include "tframedimage.h"

#include "einvalidgraphic.h"
#include "framing.h"
#include "storeifchanged.h"
#include "tjpegimage.h"
#include "tpicture.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <filesystem>

namespace Components {
namespace {

// Edges are half-open: Right and Bottom lie one past the last pixel filled. Callers pass bands
// without checking them, so an empty or inverted one, such as the strip beside a picture that
// reaches the edge, is dropped here.
void FillBand(QPainter& painter, const TRect& band, const QColor& color)
{
    if (band.Right > band.Left && band.Bottom > band.Top)
        painter.fillRect(QRect(band.Left, band.Top, band.Width(), band.Height()), color);
}

// Limits only a caption that has to be cut; one that fits the width is drawn whole, whatever its
// length.
constexpr int kMaxCaptionChars = 255;

} // namespace

TFramedImage::TFramedImage(QWidget* parent)
    : QWidget(parent)
    , picture_(new TPicture(this))
    , checkColor_(255, 0, 0)
    , emptyLabel_(QStringLiteral("Empty"))
{
    resize(105, 105);
    // Connected last, when the fields that PictureChanged reads are already set.
    connect(picture_, &TPicture::Changed, this, [this] { PictureChanged(); });
}

TFramedImage::~TFramedImage()
{
    // The picture goes before the widget base, without reporting to a half-destroyed view.
    disconnect(picture_, nullptr, this, nullptr);
    // Deleting it here also takes it off the widget's child list, so the QWidget base does not
    // delete it again.
    delete picture_;
    picture_ = nullptr;
}

void TFramedImage::Invalidate()
{
    // Cancels a mere showing queued by earlier drawing at once, so the next paintEvent clears the
    // layer and paints everything.
    showLayerOnly_ = false;
    fullRepaintPending_ = true;
    update();
}

void TFramedImage::SetImageName(const QString& value)
{
    // The name is stored before loading. Undecodable data keeps it, so setting the same name again
    // does not retry; a missing file ends in ClearImage, which empties it, so the same name is
    // looked up again next time.
    if (!StoreIfChanged(imageName_, value))
        return;
    std::error_code error;
    const auto status = std::filesystem::status(value.toStdString(), error);
    if (!value.isEmpty() && !error && std::filesystem::exists(status)
        && !std::filesystem::is_directory(status))
        LoadImage(value);
    else
        ClearImage();
}

void TFramedImage::SetBevelWidth(std::int32_t value)
{
    if (StoreIfChanged(bevelWidth_, value))
        Invalidate();
}

void TFramedImage::SetShowFrame3D(bool value)
{
    if (StoreIfChanged(showFrame3D_, value))
        Invalidate();
}

void TFramedImage::SetStretchRatio(bool value)
{
    if (StoreIfChanged(stretchRatio_, value))
        Invalidate();
}

void TFramedImage::SetCenterView(bool value)
{
    if (StoreIfChanged(centerView_, value))
        Invalidate();
}

void TFramedImage::SetShowEmptyLabel(bool value)
{
    if (StoreIfChanged(showEmptyLabel_, value))
        Invalidate();
}

void TFramedImage::SetJPEGPixelFormat(TJPEGPixelFormat value)
{
    if (StoreIfChanged(jpegPixelFormat_, value))
        Invalidate();
}

void TFramedImage::SetJPEGScale(TJPEGScale value)
{
    if (StoreIfChanged(jpegScale_, value))
        Invalidate();
}

void TFramedImage::SetJPEGGrayscale(bool value)
{
    if (StoreIfChanged(jpegGrayscale_, value))
        Invalidate();
}

void TFramedImage::SetJPEGPerformance(TJPEGPerformance value)
{
    if (StoreIfChanged(jpegPerformance_, value))
        Invalidate();
}

void TFramedImage::SetJPEGSmoothing(bool value)
{
    if (StoreIfChanged(jpegSmoothing_, value))
        Invalidate();
}

void TFramedImage::SetJPEGProgressiveEncoding(bool value)
{
    if (StoreIfChanged(jpegProgressiveEncoding_, value))
        Invalidate();
}

void TFramedImage::SetCheckColor(const QColor& value)
{
    if (StoreIfChanged(checkColor_, value))
        Invalidate();
}

void TFramedImage::SetEmptyLabel(const QString& value)
{
    if (StoreIfChanged(emptyLabel_, value))
        Invalidate();
}

void TFramedImage::SetJPEGCompressionQuality(TJPEGQualityRange value)
{
    // No repaint: nothing drawn depends on this value.
    jpegCompressionQuality_ = value;
}

void TFramedImage::SetJPEGProgressiveDisplay(bool value)
{
    // No repaint either: PictureChanged reads the flag at the next change, and LoadImage hands it
    // to the next JPEG.
    jpegProgressiveDisplay_ = value;
}

void TFramedImage::SetCaption(const QString& value)
{
    if (value == caption_)
        return;
    // The framing depends on whether there is a caption, not on its text. Between two non-empty
    // captions pictureRect_ therefore still holds, and redrawing around it is enough.
    const bool bandStays = !caption_.isEmpty() && !value.isEmpty();
    caption_ = value;
    if (bandStays)
        PaintSurround();
    else
        Invalidate();
}

void TFramedImage::SetChecked(bool value)
{
    // The check changes only the surround's colour, never the picture's place, so the rectangle of
    // the last paint can be reused.
    if (StoreIfChanged(checked_, value))
        PaintSurround();
}

QColor TFramedImage::Color() const
{
    return palette().color(QPalette::Button);
}

void TFramedImage::SetColor(const QColor& value)
{
    // Compared with the effective colour, inherited or not: setting the colour the parent already
    // gives leaves the palette alone, and the view goes on following the parent.
    if (value == Color())
        return;
    QPalette changed = palette();
    changed.setColor(QPalette::Button, value);
    setPalette(changed);
    Invalidate();
}

void TFramedImage::LoadImage(const QString& hostPath)
{
    const std::filesystem::path file(hostPath.toStdString());
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        // Only undecodable data is handled here. A read error passes through to the caller, and
        // the steps below, layer clearing included, do not run.
        try {
            picture_->LoadFromFile(file);
        } catch (const EInvalidGraphic&) {
            picture_->Clear();
        }
        if (TJPEGImage* jpeg = picture_->JpegGraphic()) {
            jpeg->SetPixelFormat(jpegPixelFormat_);
            jpeg->SetScale(jpegScale_);
            jpeg->SetGrayscale(jpegGrayscale_);
            jpeg->SetPerformance(jpegPerformance_);
            jpeg->SetProgressiveDisplay(jpegProgressiveDisplay_);
        }
    } else {
        picture_->Clear();
    }
    // Drawn at once, but on a cleared layer: a picture that failed to load must not leave
    // the previous one on screen.
    EnsureLayer();
    layer_.fill(Qt::transparent);
    Paint();
    ShowLayer(false);
}

void TFramedImage::ClearImage()
{
    picture_->Clear();
    // Without a picture the surround is the whole area inside the frame, so PaintSurround covers
    // the old picture. It does not draw the empty label; Paint does that.
    pictureRect_ = TRect {};
    imageName_.clear();
    PaintSurround();
}

void TFramedImage::PaintSurround()
{
    EnsureLayer();
    if (layer_.isNull())
        return;
    {
        // The inner scope ends the painter before the layer is shown. A painter on an image does
        // not start with the widget's font, hence setFont.
        QPainter painter(&layer_);
        painter.setFont(font());
        PaintSurroundOn(painter);
    }
    ShowLayer(false);
}

void TFramedImage::PictureChanged()
{
    // The size test skips the change reported when the picture is emptied. Other formats, and
    // JPEGs with progressive display off, wait for the paint that their loader requests.
    if (picture_->Width() > 0 && picture_->Height() > 0 && picture_->JpegGraphic() != nullptr
        && jpegProgressiveDisplay_) {
        // Paint does not clear the layer, so each pass is drawn over the one before it, without a
        // blank in between.
        Paint();
        ShowLayer(true);
    }
}

void TFramedImage::Paint()
{
    EnsureLayer();
    if (layer_.isNull())
        return;
    // Decoding may report progressive passes, which paint the layer themselves: it has to
    // happen before this paint holds a painter on the layer.
    QImage image;
    // When this decodes, each reported pass can re-enter Paint through PictureChanged. The nested
    // call finishes with its own painter before the outer one goes on. Without a picture the image
    // stays null and PaintOn draws just the frame and label.
    if (TGraphic* graphic = picture_->Graphic(); graphic != nullptr && picture_->Width() > 0)
        image = graphic->Image();
    QPainter painter(&layer_);
    // The canvas's font is the widget's own (which follows the parent's).
    painter.setFont(font());
    PaintOn(painter, image);
}

void TFramedImage::PaintOn(QPainter& painter, const QImage& image)
{
    const std::int32_t w = width();
    const std::int32_t h = height();
    pictureRect_ = TRect { 0, 0, w, h };
    if (showFrame3D_)
        Frame3DOn(painter);
    // The caption height is measured with the painter's font, the one the caption is later drawn
    // in; zero means no band is reserved.
    const TFraming framing { w, h, showFrame3D_, bevelWidth_,
        caption_.isEmpty() ? 0 : painter.fontMetrics().height(), stretchRatio_, centerView_ };

    const std::int32_t picW = picture_->Width();
    const std::int32_t picH = picture_->Height();
    // With no picture the view is just the frame and the optional label: neither surround nor
    // caption is drawn, and the rest of the layer stays as it was.
    if (picW == 0) {
        if (showEmptyLabel_) {
            const QFontMetrics metrics = painter.fontMetrics();
            TextOutOn(painter, (w - metrics.horizontalAdvance(emptyLabel_)) / 2, (h - metrics.height()) / 2,
                emptyLabel_);
        }
        return;
    }

    pictureRect_ = PlacePicture(framing, picW, picH);
    if (!image.isNull()) {
        if (stretchRatio_)
            painter.drawImage(
                QRect(pictureRect_.Left, pictureRect_.Top, pictureRect_.Width(), pictureRect_.Height()),
                image);
        else
            painter.drawImage(QPoint(pictureRect_.Left, pictureRect_.Top), image);
    }
    // Drawn after the picture, so the caption lies on top wherever the two overlap.
    PaintSurroundOn(painter);
}

void TFramedImage::PaintSurroundOn(QPainter& painter)
{
    // Kept in a field because TextOutOn uses it as the text background, here and for an empty
    // label in a later paint.
    canvasBrush_ = checked_ ? checkColor_ : Color();
    const std::int32_t w = width();
    const std::int32_t h = height();
    const std::int32_t m = showFrame3D_ ? bevelWidth_ : 0;
    if (picture_->Width() > 0) {
        const TRect& d = pictureRect_;
        // The four bands wind around the picture without overlapping. In a 105 by 105 view without
        // a frame and a picture at 20,30 to 80,70, they are 0,0 to 80,30; 80,0 to 105,70; 20,70 to
        // 105,105; and 0,30 to 20,105.
        FillBand(painter, TRect { m, m, d.Right, d.Top }, canvasBrush_);
        FillBand(painter, TRect { d.Right, m, w - m, d.Bottom }, canvasBrush_);
        FillBand(painter, TRect { d.Left, d.Bottom, w - m, h - m }, canvasBrush_);
        FillBand(painter, TRect { m, d.Top, d.Left, h - m }, canvasBrush_);
    } else {
        FillBand(painter, TRect { m, m, w - m, h - m }, canvasBrush_);
    }
    if (caption_.isEmpty())
        return;

    const QFontMetrics metrics = painter.fontMetrics();
    const int available = w - 2 * m;
    QString shown = caption_;
    if (metrics.horizontalAdvance(caption_) > available) {
        // The character that reaches the width is kept, so the text may run over by part
        // of one character.
        shown.clear();
        const qsizetype limit = std::min<qsizetype>(caption_.size(), kMaxCaptionChars);
        for (qsizetype i = 0; i < limit; ++i) {
            // Tested before appending: with 100 pixels available and characters 30 wide, the
            // widths 0, 30, 60 and 90 each let one more in, so four are kept at 120 pixels.
            // Centring then gives a negative x, and both ends are clipped.
            if (metrics.horizontalAdvance(shown) >= available)
                break;
            shown.append(caption_.at(i));
        }
    }
    TextOutOn(painter, (w - metrics.horizontalAdvance(shown)) / 2, h - metrics.height() - bevelWidth_, shown);
}

void TFramedImage::Frame3DOn(QPainter& painter)
{
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const std::int32_t w = width();
    const std::int32_t h = height();
    for (std::int32_t k = 0; k < bevelWidth_; ++k) {
        const std::int32_t l = k;
        const std::int32_t t = k;
        const std::int32_t r = w - 1 - k;
        const std::int32_t b = h - 1 - k;
        // Stops once the rings have met in the middle. In a 5 by 5 view ring 2 is the single
        // centre pixel, where both highlight bands are empty and the shadow fills it; ring 3 would
        // be inverted.
        if (r < l || b < t)
            break;
        FillBand(painter, TRect { l, t, r, t + 1 }, highlight); // top row, L..R-1
        FillBand(painter, TRect { l, t, l + 1, b }, highlight); // left column, T..B-1
        FillBand(painter, TRect { r, t, r + 1, b + 1 }, shadow); // right column, T..B
        FillBand(painter, TRect { l, b, r + 1, b + 1 }, shadow); // bottom row, L..R
    }
}

void TFramedImage::TextOutOn(QPainter& painter, int x, int y, const QString& text)
{
    // Text goes on an opaque background in the brush colour, its cell as high as the font.
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), canvasBrush_);
    painter.setPen(palette().color(QPalette::WindowText));
    // y is the top of the text cell, whereas drawText expects the baseline, hence the ascent.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void TFramedImage::EnsureLayer()
{
    if (layer_.size() == size())
        return;
    // A resize not yet reported (a hidden widget gets it later) replaces what was shown:
    // only a full repaint fills the new layer again.
    if (!layer_.isNull())
        fullRepaintPending_ = true;
    // Stays null when either side is zero. Callers test for that before opening a painter, which
    // cannot draw on a null image.
    layer_ = QImage();
    if (width() > 0 && height() > 0) {
        layer_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        layer_.fill(Qt::transparent);
    }
}

void TFramedImage::ShowLayer(bool now)
{
    // While a full repaint is pending the flag stays off, so the coming paintEvent still clears
    // and paints everything.
    if (!fullRepaintPending_)
        showLayerOnly_ = true;
    if (inPaintEvent_)
        return; // the paint under way shows the layer when it ends
    // repaint() draws before returning, which progressive passes need because the event loop does
    // not run during decoding; update() only queues a paint.
    if (now && isVisible())
        repaint();
    else
        update();
}

void TFramedImage::RepaintFully()
{
    EnsureLayer();
    if (layer_.isNull())
        return;
    layer_.fill(Qt::transparent);
    Paint();
}

void TFramedImage::paintEvent(QPaintEvent* /*event*/)
{
    // Set while painting so that passes decoded inside RepaintFully draw on the layer without
    // asking for a nested repaint.
    inPaintEvent_ = true;
    if (!showLayerOnly_)
        RepaintFully();
    // Reset after the painting, since a pass reported during it may have set the flag again; left
    // on, it would turn the next full repaint into a mere showing.
    showLayerOnly_ = false;
    fullRepaintPending_ = false;
    inPaintEvent_ = false;
    if (layer_.isNull())
        return;
    // Opened only now, after all painting on the layer; its transparent parts let the parent show
    // through.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), layer_);
}

void TFramedImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (layer_.size() != size()) {
        EnsureLayer();
        showLayerOnly_ = false;
        fullRepaintPending_ = true;
    }
}

void TFramedImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Whatever was drawn at once while the view was hidden gives way to a full repaint.
    showLayerOnly_ = false;
    fullRepaintPending_ = true;
}

} // namespace Components
