// SPDX-License-Identifier: MIT
#pragma once

// The demo's screenshot: with ZORVIK_SCREENSHOT set to a file, the window is saved there
// as PNG once it is shown and painted, frame included.

#include <windows.h>

#include <filesystem>
#include <optional>

namespace Win32Ui {

std::optional<std::filesystem::path> ScreenshotFile();
// Throws std::runtime_error when the picture cannot be written.
void SaveScreenshot(HWND window, const std::filesystem::path& file);

} // namespace Win32Ui
