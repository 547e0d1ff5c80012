// SPDX-License-Identifier: MIT
#pragma once

// What the window tests share: a look into a modal dialog while its loop runs (a timer
// that calls an inspection), the name and description a screen reader reads, and a window
// wholly on the screen.

#include "win32util.h"

#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace WindowTest {

// Set by a test, then called once by the timer OnTimer starts: SetTimer(nullptr, 0, ms, OnTimer).
inline std::function<void()> g_inspect;

inline void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (g_inspect)
        g_inspect();
}

// The accessible name (or description) of the control or of its child element (MSAA), as
// a screen reader reads it.
inline std::wstring AccessibleText(HWND control, long child, bool description)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
            reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = child;
    BSTR text = nullptr;
    std::wstring result;
    const HRESULT got
        = description ? accessible->get_accDescription(which, &text) : accessible->get_accName(which, &text);
    if (SUCCEEDED(got) && text)
        result = text;
    SysFreeString(text);
    accessible->Release();
    return result;
}

inline std::wstring AccessibleName(HWND control)
{
    return AccessibleText(control, CHILDID_SELF, false);
}

// All of window's frame on the work area of its monitor.
inline void ExpectOnWorkArea(HWND window)
{
    RECT outer;
    GetWindowRect(window, &outer);
    const RECT work = Win32Ui::MonitorRect(window, true);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
}

} // namespace WindowTest
