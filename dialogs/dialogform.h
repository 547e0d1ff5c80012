#pragma once

// The form properties, text labels, pictures and window placement the two dialogs share.

#include "dialoglayout.h"
#include "dialogpictures.h"

#include <QString>

#include <array>
#include <vector>

class QDialog;
class QLabel;
class QWidget;

namespace DialogForm {

using TLineLabels = std::array<QLabel*, DialogLayout::kMaxLines + 1>; // indexed 1 to 10

inline constexpr int kDesignedClientWidth = 440;
inline constexpr int kDesignedClientHeight = 310;
inline constexpr int kInitialLineHeight = 24;
inline constexpr int kDesignedFontPixels = 11;
inline constexpr int kSingleLinePictureTop = 16;

// Name, the caption and size the form starts with, fixed dialog frame with only a close box,
// stays on top,
// button-face colour, Arial 11 pixels.
void ApplyFormProperties(QDialog& dialog, const QString& name);

// A transparent picture named name, designedLeft pixels from the left and 16 from the top
// (a one-line text's place), hidden.
QLabel* CreatePicture(
    QDialog& dialog, const QString& name, DialogPictures::TPictureKind kind, int designedLeft);

// Labels "label1".."label10" at left 80, top i x lineHeight, each holding one blank.
TLineLabels CreateLineLabels(QDialog& dialog, int lineHeight);
void MoveLineLabels(const TLineLabels& labels, int lineHeight);
void ReleaseLineLabels(TLineLabels& labels);

// Captions and styles of labels 1.. from lines, each label resized to its caption; returns
// the widest of them (0 for no lines).
int FillLineLabels(const TLineLabels& labels, const std::vector<DialogLayout::TextLine>& lines);
void BlankLineLabels(const TLineLabels& labels);

void SetFontPointSize(QWidget& dialog, int points);
int FontPointSize(const QWidget& dialog);

// Moves the window (outer frame) over owner, or to the centre of the primary screen.
void PlaceWindow(QDialog& dialog, const QWidget* owner);

} // namespace DialogForm
