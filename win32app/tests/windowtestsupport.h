// SPDX-License-Identifier: MIT
#pragma once

// What the window tests share: a look into a modal dialog while its loop runs (a timer
// that calls an inspection), and the name a screen reader reads for a control.

#include <windows.h>

#include <oleacc.h>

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

// The control's accessible name (MSAA), as a screen reader reads it.
inline std::wstring AccessibleName(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
            reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring result;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name)
        result = name;
    SysFreeString(name);
    accessible->Release();
    return result;
}

} // namespace WindowTest
