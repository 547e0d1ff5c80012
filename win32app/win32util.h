// SPDX-License-Identifier: MIT
#pragma once

// Small pieces every Win32 window of the program uses: texts (the tables' CP1252 to the
// wide strings Win32 takes), the monitor's resolution and the scaling of designed pixels,
// the system's dialog font at a point size, and names for assistive technology.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace Win32Ui {

// The layout is designed at 96 pixels per inch.
inline constexpr UINT kDesignedDpi = 96;

std::wstring FromCp1252(std::string_view cp1252);
std::wstring FromUtf8(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

// The resolution of the monitor window is on (per-monitor aware), else the system's.
UINT WindowDpi(HWND window);
UINT SystemDpi();

// A designed length in pixels at dpi, rounded as MulDiv does.
inline int Scale(int designed, UINT dpi)
{
    return MulDiv(designed, static_cast<int>(dpi), static_cast<int>(kDesignedDpi));
}
// A length measured at dpi in designed pixels, rounded up, so that a text measured on a
// scaled screen never gets less room than it needs.
inline int Unscale(int pixels, UINT dpi)
{
    return static_cast<int>((static_cast<long long>(pixels) * kDesignedDpi + dpi - 1) / dpi);
}

// Registers the window class name once in the process: procedure, the arrow cursor, the
// system colour background as its brush (kNoBackground: none) and, with programIcon, the
// program's icon.
inline constexpr int kNoBackground = -1;
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background, bool programIcon);

// A child control of the window class type, sized and placed later.
HWND NewChild(HWND parent, const wchar_t* type, DWORD style, int id, DWORD exStyle = 0);

// Places control at a designed rectangle (pixels at 96 per inch) scaled to dpi.
void PlaceDesigned(HWND control, int left, int top, int width, int height, UINT dpi);

// The outer size of a window with a client area of width x height (pixels at dpi).
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// The system's dialog font (the face of the message font) at points for dpi; the caller
// deletes it.
HFONT CreateDialogFont(int points, bool bold, UINT dpi);

// Width and height of text in font.
SIZE MeasureText(HWND window, HFONT font, std::wstring_view text);

// Gives a control its name for screen readers when its own text is not the right one
// (a list named after its tab, a picture named after its meaning). Without the
// accessibility service the control keeps the name its own text gives.
void SetAccessibleName(HWND control, const std::wstring& name);
void SetAccessibleDescription(HWND control, const std::wstring& description);

// A tooltip's text: the whole text, or, past what a tooltip keeps, the text cut in its
// middle with "…" as the dialogs cut a long line, so that its end (a value name) still shows.
inline constexpr std::size_t kTipChars = 1000;
std::wstring TipText(std::wstring_view text);

// Tells assistive technology that control's text changed; assertive makes it an alert
// (the outcome of a run) that a screen reader speaks at once.
void AnnounceText(HWND control, bool assertive);

// The area of the monitor window is on (the whole monitor, or its work area).
RECT MonitorRect(HWND window, bool workArea);

// Where a dialog of this outer size goes, by the dialogs' shared rules: centred by its frame
// over owner's frame (over the screen without an owner), then moved so that all of it is on
// the work area of owner's monitor.
POINT DialogPlace(HWND owner, SIZE outer);

// Shows window modally over owner: the owner takes no input, the window comes to the front
// with the focus on what focus gives, and messages are handled (takeKey first, then the
// dialog keys) while running stays true. Then the owner is enabled and active again and the
// window hidden. A WM_QUIT ends it as well and is posted again for the program's own loop.
void RunModal(HWND window, HWND owner, const std::function<HWND()>& focus, const bool& running,
    const std::function<bool(const MSG&)>& takeKey);

} // namespace Win32Ui
