// SPDX-License-Identifier: MIT
#pragma once

// The three 48 x 48 pictures both dialogs show. They are drawn by the program itself on a
// pure yellow ground, and yellow is the transparent colour, so the dialog's face shows
// around the figure.

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace Dialogs {

enum class TPictureKind { Error, Information, Question };

inline constexpr int kPictureSize = 48;
inline const QColor kKeyColour { 255, 255, 0 };

// The opaque bitmap, key colour included (its bottom-left pixel is the key colour).
QImage KeyedImage(TPictureKind kind);

// The bitmap with every key-coloured pixel masked out.
QPixmap TransparentPicture(TPictureKind kind);

} // namespace Dialogs
