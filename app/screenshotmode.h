// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace Screenshot {

// The demo's mode for machines without a display: when ZORVIK_SCREENSHOT names a file,
// the shown window is grabbed into that PNG once its first previews are drawn, and the
// program ends. Returns whether the mode is on.
bool ArmFromEnvironment(QWidget& window);

} // namespace Screenshot
