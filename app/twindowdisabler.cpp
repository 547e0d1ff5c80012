// SPDX-License-Identifier: MIT
#include "twindowdisabler.h"

TWindowDisabler::TWindowDisabler(QWidget& window)
    : window_(&window)
    , focus_(window.focusWidget())
{
    // The window's own focus control, also while another window (a question just closed)
    // is still the active one.
    window.setEnabled(false);
}

TWindowDisabler::~TWindowDisabler()
{
    if (!window_)
        return;
    window_->setEnabled(true);
    // Given back only when the window has none: a control the user chose meanwhile keeps it.
    if (focus_ && !window_->focusWidget() && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::OtherFocusReason);
}
