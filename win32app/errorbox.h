// SPDX-License-Identifier: MIT
#pragma once

// The error box: the system's message box with the error picture and OK, kept on the
// screen whatever its text. A run of the text without blanks wider than the box gives its
// text (a long path) is cut in its middle with "…", by the rule the Qt window's error box
// follows; the whole text is the box's accessible description and, when something was
// cut, its tooltip.

#include <windows.h>

#include <string>

namespace Win32Ui {

void ShowErrorBox(HWND owner, const std::wstring& text, const std::wstring& title);

} // namespace Win32Ui
