// SPDX-License-Identifier: MIT
#include "tsearchguard.h"

namespace Win32Ui {

TSearchGuard::TSearchGuard(TMainWindow& window, std::uint32_t visibleAfterMs)
    : window_(window)
    , clock_(visibleAfterMs)
{
}

TSearchGuard::~TSearchGuard()
{
    if (shownBusy_)
        window_.EndBusy();
}

void TSearchGuard::Tick()
{
    if (!clock_.Tick() || window_.Busy() || !IsWindowEnabled(window_.Handle()))
        return;
    window_.BeginBusy();
    shownBusy_ = true;
    // The work does not return to the message loop: the busy look is drawn now.
    RedrawWindow(window_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

} // namespace Win32Ui
