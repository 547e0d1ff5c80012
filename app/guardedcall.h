// SPDX-License-Identifier: MIT
#pragma once

// Exceptions never leave a Qt event handler (Qt cannot unwind through its event loop): the
// handler that catches one shows its message in the standard error box and the program goes on.

#include <QWidget>

#include <exception>
#include <utility>

namespace Guarded {

// A critical message box over parent with the exception's text (file and reason for a
// file error).
void ShowStandardError(QWidget* parent, const std::exception& error);

template <class F> void Run(QWidget* parent, F&& action)
{
    try {
        std::forward<F>(action)();
    } catch (const std::exception& error) {
        ShowStandardError(parent, error);
    }
}

} // namespace Guarded
