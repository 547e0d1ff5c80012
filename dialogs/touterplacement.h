// SPDX-License-Identifier: MIT
#pragma once

// Keeps a dialog where its owner puts it, measured by its outer size (frame included). The
// frame's size is known only once the window manager has framed the window, which is after
// it is first shown; until then the frame of an earlier showing stands in, or none. When the
// frame becomes known or changes, the dialog is placed again, so every showing, the first
// included, lands where its outer size puts it.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

namespace Dialogs {

class TOuterPlacement final : public QObject {
    Q_OBJECT

public:
    // The frame the window system reports for a window; empty while unknown.
    using TFrameSource = std::function<QMargins(const QWidget&)>;
    static QMargins PlatformFrame(const QWidget& window);

    explicit TOuterPlacement(QWidget& dialog, TFrameSource frameSource = PlatformFrame);

    // Moves the dialog (its frame) over owner's window, or to the middle of the primary
    // screen when owner is null, and keeps it there while the frame changes until it hides.
    void Place(const QWidget* owner);

    // Places the dialog again when the frame differs from the one it was placed with.
    void FrameMayHaveChanged();

    // The frame as far as it is known: the reported one, else an earlier showing's.
    QMargins KnownFrame() const { return Frame(); }

    // Where the last placement put the frame's top left corner.
    QPoint Target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins Frame() const;
    void MoveToTarget();

    QWidget& dialog_;
    TFrameSource frameSource_;
    QPointer<const QWidget> owner_;
    bool ownerGiven_ = false;
    bool active_ = false; // between Place and the dialog's hiding
    QMargins lastFrame_; // the frame last reported, kept for the next showing
    QMargins placedWith_;
    QPoint target_;
};

} // namespace Dialogs
