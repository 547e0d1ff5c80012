// SPDX-License-Identifier: MIT
#pragma once

// The main window while a piece of work runs without handling messages (a preview search):
// it takes no input meanwhile (what the user types waits in the queue), and the controls'
// enabled state is not touched for a short piece of work. Work that goes on longer than
// visibleAfterMs, told by calls of Tick, shows the window busy (hourglass, disabled) until
// the scope ends, unless it was busy already (a run's reload).

#include "tmainwindow.h"

#include "tickcounter.h"

#include <cstdint>

namespace Win32Ui {

class TSearchGuard final {
public:
    explicit TSearchGuard(
        TMainWindow& window, std::uint32_t visibleAfterMs = Platform::TBusyClock::kVisibleAfterMs);
    ~TSearchGuard();
    TSearchGuard(const TSearchGuard&) = delete;
    TSearchGuard& operator=(const TSearchGuard&) = delete;

    void Tick();
    bool ShownBusy() const { return shownBusy_; }

private:
    TMainWindow& window_;
    Platform::TBusyClock clock_;
    bool shownBusy_ = false;
};

} // namespace Win32Ui
