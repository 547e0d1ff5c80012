// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

// Disables a window for a scope and enables it again on every way out. Qt drops the focus
// of a control that is disabled, yet a user expects a window that comes back from busy to
// have its focus where it was, so the control that had the focus gets it back.
class TWindowDisabler final {
public:
    explicit TWindowDisabler(QWidget& window);
    ~TWindowDisabler();
    TWindowDisabler(const TWindowDisabler&) = delete;
    TWindowDisabler& operator=(const TWindowDisabler&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};
