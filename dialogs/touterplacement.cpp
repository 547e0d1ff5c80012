// SPDX-License-Identifier: MIT
#include "touterplacement.h"

#include "qtgeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Dialogs {

QMargins TOuterPlacement::PlatformFrame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

TOuterPlacement::TOuterPlacement(QWidget& dialog, TFrameSource frameSource)
    : QObject(&dialog)
    , dialog_(dialog)
    , frameSource_(std::move(frameSource))
{
    dialog.installEventFilter(this);
}

QMargins TOuterPlacement::Frame() const
{
    const QMargins reported = frameSource_(dialog_);
    return reported.isNull() ? lastFrame_ : reported;
}

void TOuterPlacement::Place(const QWidget* owner)
{
    // The platform window may know its frame before the first showing once it exists.
    dialog_.winId();
    owner_ = owner;
    ownerGiven_ = owner != nullptr;
    active_ = true;
    MoveToTarget();
}

void TOuterPlacement::MoveToTarget()
{
    placedWith_ = Frame();
    if (!placedWith_.isNull())
        lastFrame_ = placedWith_;
    const QSize outer = dialog_.size().grownBy(placedWith_);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();
    if (ownerGiven_ && owner_)
        target_ = PlaceOverOwner(owner_->window()->frameGeometry(), outer, screenRect);
    else if (!ownerGiven_)
        target_ = CentreOnScreen(outer, screenRect);
    // An owner that went away meanwhile leaves the last place as it is.
    dialog_.move(target_); // a window's position is that of its frame
}

void TOuterPlacement::FrameMayHaveChanged()
{
    if (!active_)
        return;
    const QMargins reported = frameSource_(dialog_);
    if (reported.isNull() || reported == placedWith_)
        return;
    MoveToTarget();
}

bool TOuterPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &dialog_) {
        switch (event->type()) {
        case QEvent::Hide:
            active_ = false;
            break;
        // The window manager frames a new window after it is mapped and then moves it,
        // which Qt reports as a move of the widget.
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            FrameMayHaveChanged();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Dialogs
