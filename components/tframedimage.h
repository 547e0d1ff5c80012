// SPDX-License-Identifier: MIT
#pragma once

#include "framing.h"
#include "jpegoptions.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPainter;

namespace Components {

class TPicture;

// A windowless, transparent picture control: one picture with an optional raised 3D
// frame, shrink-to-fit, centring, a caption line, a check highlight and an empty label.
//
// It draws on a backing layer (an image with alpha, transparent where nothing is drawn)
// that paintEvent shows over the parent. A full repaint (Invalidate(), update(), a
// resize, being shown) clears the layer and paints it anew. Some operations draw "at
// once" instead: they draw over the layer as it stands and only show it, so what they
// draw stays until the next full repaint.
//
// A new view holds the values the main window's preview views use: every option
// off, BevelWidth 1, CheckColor red, EmptyLabel "Empty". Color and Font follow the
// parent (Qt's palette and font propagation); Color is the palette's Button colour.
class TFramedImage : public QWidget {
    Q_OBJECT

public:
    explicit TFramedImage(QWidget* parent = nullptr);
    ~TFramedImage() override;

    // The view's own picture. Load into it or assign to it, then call Invalidate();
    // loading this way bypasses the JPEG options.
    TPicture& Picture() const { return *picture_; }

    // A full repaint request.
    void Invalidate();

    // Host path of a picture file. Setting a new name loads the file with the JPEG
    // options applied; a name of no existing file empties the picture and the name.
    // Undecodable data leaves an empty picture and keeps the name. Throws
    // Platform::EFileError when the file exists but cannot be read (the name is then kept
    // and the picture unchanged).
    const QString& ImageName() const { return imageName_; }
    void SetImageName(const QString& value);

    std::int32_t BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(std::int32_t value);
    bool ShowFrame3D() const { return showFrame3D_; }
    void SetShowFrame3D(bool value);
    bool StretchRatio() const { return stretchRatio_; }
    void SetStretchRatio(bool value);
    bool CenterView() const { return centerView_; }
    void SetCenterView(bool value);
    bool ShowEmptyLabel() const { return showEmptyLabel_; }
    void SetShowEmptyLabel(bool value);

    // The JPEG options take effect at the next load through ImageName.
    TJPEGPixelFormat JPEGPixelFormat() const { return jpegPixelFormat_; }
    void SetJPEGPixelFormat(TJPEGPixelFormat value);
    TJPEGScale JPEGScale() const { return jpegScale_; }
    void SetJPEGScale(TJPEGScale value);
    bool JPEGGrayscale() const { return jpegGrayscale_; }
    void SetJPEGGrayscale(bool value);
    TJPEGPerformance JPEGPerformance() const { return jpegPerformance_; }
    void SetJPEGPerformance(TJPEGPerformance value);
    // Stored only; they never reach the JPEG graphic.
    bool JPEGSmoothing() const { return jpegSmoothing_; }
    void SetJPEGSmoothing(bool value);
    bool JPEGProgressiveEncoding() const { return jpegProgressiveEncoding_; }
    void SetJPEGProgressiveEncoding(bool value);
    TJPEGQualityRange JPEGCompressionQuality() const { return jpegCompressionQuality_; }
    void SetJPEGCompressionQuality(TJPEGQualityRange value);
    // When on, a JPEG loaded through ImageName is painted at once at every change it
    // reports, each pass of a progressive file included.
    bool JPEGProgressiveDisplay() const { return jpegProgressiveDisplay_; }
    void SetJPEGProgressiveDisplay(bool value);

    // Changing a non-empty caption to another non-empty one redraws the surround and the
    // caption at once; adding or removing the caption band requests a full repaint.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);
    // Stores and draws the surround at once (no full repaint).
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    const QColor& CheckColor() const { return checkColor_; }
    void SetCheckColor(const QColor& value);
    const QString& EmptyLabel() const { return emptyLabel_; }
    void SetEmptyLabel(const QString& value);

    // The control's colour: the palette's Button role (clBtnFace), inherited from the
    // parent unless set here.
    QColor Color() const;
    void SetColor(const QColor& value);

    // What paintEvent shows (for tests and for rendering elsewhere).
    const QImage& Layer() const { return layer_; }

protected:
    // Paints the whole view onto the layer as it stands (no clearing).
    virtual void Paint();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadImage(const QString& hostPath);
    void ClearImage();
    void PaintSurround();
    void PictureChanged();

    void PaintOn(QPainter& painter, const QImage& image);
    void PaintSurroundOn(QPainter& painter);
    void Frame3DOn(QPainter& painter);
    void TextOutOn(QPainter& painter, int x, int y, const QString& text);
    void EnsureLayer();
    void ShowLayer(bool now);
    void RepaintFully();

    // Backing fields, in the order of the properties above.
    bool stretchRatio_ = false;
    bool centerView_ = false;
    bool checked_ = false;
    bool showEmptyLabel_ = false;
    TJPEGPixelFormat jpegPixelFormat_ = TJPEGPixelFormat::jf24Bit;
    TJPEGScale jpegScale_ = TJPEGScale::jsFullSize;
    bool jpegGrayscale_ = false;
    TJPEGPerformance jpegPerformance_ = TJPEGPerformance::jpBestQuality;
    bool jpegProgressiveDisplay_ = false;
    bool jpegSmoothing_ = false;
    bool jpegProgressiveEncoding_ = false;
    TJPEGQualityRange jpegCompressionQuality_ = 0;
    bool showFrame3D_ = false;
    QString caption_;
    TPicture* picture_ = nullptr;
    QString imageName_;
    QColor checkColor_;
    QString emptyLabel_;
    std::int32_t bevelWidth_ = 1;
    TRect pictureRect_;

    // The canvas's brush survives between paints: the empty label is drawn on whatever
    // colour the last fill left.
    QColor canvasBrush_ = Qt::white;
    QImage layer_;
    // The next paintEvent only shows the layer: it follows drawing done at once.
    bool showLayerOnly_ = false;
    // A full repaint was asked for (or a resize or showing needs one) and has not happened
    // yet: drawing at once in the meantime must not turn it into a mere showing.
    bool fullRepaintPending_ = false;
    bool inPaintEvent_ = false;
};

} // namespace Components
