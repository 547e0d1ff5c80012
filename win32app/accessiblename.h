// SPDX-License-Identifier: MIT
#pragma once

// A control's accessible object (MSAA, and UI Automation through its bridge) with a name and
// a description of the program's choosing: the system's own object for the control answers
// everything else. Used where a control's own text is not its name (a list named after its
// page, a picture named after what it means).

#include <windows.h>

#include <functional>
#include <string>

namespace Win32Ui {

// Answers WM_GETOBJECT for control's client object with its standard object, named name
// (and described by description when not empty). Called again, it replaces both.
void AnnotateControl(HWND control, const std::wstring& name, const std::wstring& description = {});

// The name of control's child element childId (a list's line, counted from 1) as childName
// gives it; where it gives an empty text, the standard object's name stands. Keeps the
// control's own name and description.
void AnnotateChildren(HWND control, std::function<std::wstring(long childId)> childName);

} // namespace Win32Ui
