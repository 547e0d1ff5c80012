// SPDX-License-Identifier: MIT
#pragma once

// What a screen reader meets of a window: only the controls that are shown (a dialog keeps
// its unused buttons and lines hidden, and they are no part of what it says), and the
// window's own role (a main window is a frame, a dialog a dialog).

#include <QAccessible>

#include <functional>

class QWidget;

namespace Dialogs {

// From now on window is presented to assistive technology with role, and with its shown
// child controls only.
void PresentShownChildrenOnly(QWidget& window, QAccessible::Role role);

// Tells assistive technology that control's text is news the user should hear now (an
// alert), without changing what is drawn.
void Announce(QWidget& control);

// Sees every announcement too, whether assistive technology is attached or not (the
// platform raises accessibility events only while it is): for tests. Empty: none.
using TAnnouncementWatch = std::function<void(QWidget& control)>;
void WatchAnnouncements(TAnnouncementWatch watch);

} // namespace Dialogs
