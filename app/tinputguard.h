// SPDX-License-Identifier: MIT
#pragma once

#include "tickcounter.h"
#include "twindowdisabler.h"

#include <QObject>

#include <cstdint>
#include <optional>

class QWidget;

// Keeps the user's input away from a window for a scope without touching its controls'
// enabled state: every change of that state is an event a screen reader may speak ("greyed")
// and redraws the window, which a short piece of work such as a preview search must not
// cause at every arrow key. Work that goes on longer than visibleAfterMs, told by calls of
// Tick, disables the window visibly until the scope ends.
class TInputGuard final : public QObject {
public:
    explicit TInputGuard(
        QWidget& window, std::uint32_t visibleAfterMs = Platform::TBusyClock::kVisibleAfterMs);
    ~TInputGuard() override;
    TInputGuard(const TInputGuard&) = delete;
    TInputGuard& operator=(const TInputGuard&) = delete;

    // Called now and then by the work; disables the window once the time has run out
    // (Platform::TBusyClock).
    void Tick();

    bool ShownBusy() const { return disabler_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    Platform::TBusyClock clock_;
    std::optional<TWindowDisabler> disabler_;
};
