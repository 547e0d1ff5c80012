// SPDX-License-Identifier: MIT
#pragma once

// The layout unit's plain points and rectangles to and from Qt's.

#include "dialoglayout.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Dialogs {

// Lets callers holding Qt types use the placement functions, converting the arguments on the way
// in and the resulting point on the way out. Rectangles are passed as left, top, width and height,
// because QRect::right() is left + width - 1 and not the edge itself.
inline TRect ToTRect(const QRect& rect)
{
    return { rect.left(), rect.top(), rect.width(), rect.height() };
}

inline TSize ToTSize(QSize size)
{
    return { size.width(), size.height() };
}

inline QPoint ToQPoint(TPoint point)
{
    return { point.X, point.Y };
}

inline QPoint PlaceOverOwner(const QRect& owner, QSize dialog, const QRect& screen)
{
    return ToQPoint(PlaceOverOwner(ToTRect(owner), ToTSize(dialog), ToTRect(screen)));
}

inline QPoint KeepOnScreen(QPoint designed, QSize window, const QRect& available)
{
    return ToQPoint(KeepOnScreen(TPoint { designed.x(), designed.y() }, ToTSize(window), ToTRect(available)));
}

inline QPoint CentreOnScreen(QSize dialog, const QRect& screen)
{
    return ToQPoint(CentreOnScreen(ToTSize(dialog), ToTRect(screen)));
}

} // namespace Dialogs
