/*
 * Builds the window parts the two dialogs share and keeps them up to date. The line labels are
 * created once as children of the dialog and then filled, blanked, moved or released through an
 * array whose slot 0 stays null, so loops run from 1. After a release the slots are null, and
 * labels must be created again before they are filled or moved. Placement uses the dialog's
 * current size, so it belongs after any resizing.
 */
#include "dialogform.h"

#include "textutil.h"

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWindow>

namespace DialogForm {

void ApplyFormProperties(QDialog& dialog, const QString& name)
{
    dialog.setObjectName(name);
    dialog.setWindowTitle(name);
    // CustomizeWindowHint turns off the default title bar hints, so only those listed here remain.
    // Setting window flags hides a visible widget, so this belongs before the dialog is shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    dialog.setSizeGripEnabled(false);

    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);

    QFont font(QStringLiteral("Arial"));
    // The size is set in pixels because FontPointSize() reads pixelSize(), which Qt reports as -1
    // for a font sized in points.
    font.setPixelSize(kDesignedFontPixels);
    font.setBold(false);
    font.setItalic(false);
    dialog.setFont(font);

    dialog.setFixedSize(kDesignedClientWidth, kDesignedClientHeight);
}

QLabel* CreatePicture(
    QDialog& dialog, const QString& name, DialogPictures::TPictureKind kind, int designedLeft)
{
    auto* picture = new QLabel(&dialog);
    picture->setObjectName(name);
    picture->setPixmap(DialogPictures::TransparentPicture(kind));
    picture->setGeometry(designedLeft, 16, DialogPictures::kPictureSize, DialogPictures::kPictureSize);
    picture->hide();
    return picture;
}

TLineLabels CreateLineLabels(QDialog& dialog, int lineHeight)
{
    TLineLabels labels {};
    for (int i = 1; i <= DialogLayout::kMaxLines; ++i) {
        auto* label = new QLabel(&dialog);
        label->setObjectName(QStringLiteral("label%1").arg(i));
        // Plain text: a line is shown as written, a "<b>" included.
        label->setTextFormat(Qt::PlainText);
        // The 100 by 16 size is provisional, as adjustSize() below replaces it. With a line height
        // of 24, label 1 starts at 24 and label 10 at 240.
        label->setGeometry(DialogLayout::kTextLeft, i * lineHeight, 100, 16);
        label->setText(QStringLiteral(" "));
        label->adjustSize();
        labels[i] = label;
    }
    return labels;
}

void MoveLineLabels(const TLineLabels& labels, int lineHeight)
{
    for (int i = 1; i <= DialogLayout::kMaxLines; ++i)
        labels[i]->move(labels[i]->x(), i * lineHeight);
}

void ReleaseLineLabels(TLineLabels& labels)
{
    for (int i = 1; i <= DialogLayout::kMaxLines; ++i) {
        // Deleting a child also removes it from its parent, so the dialog does not delete it
        // again. The null left behind makes a repeated release harmless.
        delete labels[i];
        labels[i] = nullptr;
    }
}

int FillLineLabels(const TLineLabels& labels, const std::vector<DialogLayout::TextLine>& lines)
{
    int widest = 0;
    // Lines count from 0 and labels from 1. Labels past the last line keep their old text, so a
    // shorter text needs BlankLineLabels() first.
    for (std::size_t k = 0; k < lines.size() && k < static_cast<std::size_t>(DialogLayout::kMaxLines); ++k) {
        QLabel* label = labels[k + 1];
        // Only the weight is set on the label, so every other font property still follows
        // the dialog's font when that changes.
        QFont style;
        style.setWeight(lines[k].Bold ? QFont::Bold : QFont::Normal);
        label->setFont(style);
        label->setText(Platform::ToQString(lines[k].Caption));
        // The width is taken only after font and text are set, since bold text is usually wider.
        label->adjustSize();
        widest = std::max(widest, label->width());
    }
    return widest;
}

void BlankLineLabels(const TLineLabels& labels)
{
    for (int i = 1; i <= DialogLayout::kMaxLines; ++i) {
        labels[i]->setText(QStringLiteral(" "));
        labels[i]->adjustSize();
    }
}

void SetFontPointSize(QWidget& dialog, int points)
{
    QFont font = dialog.font();
    font.setPixelSize(DialogLayout::PointsToPixels(points));
    dialog.setFont(font);
}

int FontPointSize(const QWidget& dialog)
{
    // The conversion rounds, so the designed 11 pixels (8.25 points) read as 8.
    return DialogLayout::PixelsToPoints(dialog.font().pixelSize());
}

void PlaceWindow(QDialog& dialog, const QWidget* owner)
{
    // The arithmetic is on outer sizes. The platform window knows its frame margins once it
    // exists, which may be before the first showing; until then they count as none.
    dialog.winId();
    const QMargins frame = dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
    // With margins of 4 at the left, right and bottom and 30 at the top, a 440 by 310 dialog
    // counts as 448 by 344.
    const QSize outer = dialog.size().grownBy(frame);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();
    // The top-level window around owner is used, so owner may be a nested control.
    const QPoint position = owner
        ? DialogLayout::PlaceOverOwner(owner->window()->frameGeometry(), outer, screenRect)
        : DialogLayout::CentreOnScreen(outer, screenRect);
    dialog.move(position); // a window's position is that of its frame
}

} // namespace DialogForm
