// SPDX-License-Identifier: MIT
#include "win32util.h"

#include "dialoglayout.h"

#include "accessiblename.h"

#include <initguid.h>

#include <oleacc.h>

#include <vector>

namespace Win32Ui {

namespace {

// The calls of newer Windows versions than the program requires, looked up once.
template <typename Function> Function UserCall(const char* name)
{
    // GetModuleHandleW adds no reference, so nothing is freed. The result is null where this
    // Windows lacks the call, and each user tests for that before calling.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetDpiForSystemCall = UINT(WINAPI*)();
using AdjustForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using ParametersForDpiCall = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// Converts in two passes: the first, without a buffer, only returns the length, the second writes.
// The size is passed explicitly, so text needs no terminator and none is counted.
std::wstring Widen(UINT codePage, std::string_view text)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int length
        = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The live-region property of UI Automation, set through the accessibility service.
// {C12BCD8E-2A8E-4950-8AE7-3625111D58EB}
const GUID kLiveSettingProperty
    = { 0xc12bcd8e, 0x2a8e, 0x4950, { 0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb } };
constexpr int kLiveAssertive = 2;
constexpr int kLivePolite = 1;
constexpr DWORD kEventLiveRegionChanged = 0x8019; // EVENT_OBJECT_LIVEREGIONCHANGED

// Runs action with the accessibility service, or not at all when the service cannot be created;
// callers are not told which.
template <typename Action> void WithPropServices(Action action)
{
    IAccPropServices* services = nullptr;
    // A failure because the thread has COM in another mode does not stop the attempt below. It
    // only means that no CoUninitialize is owed at the end.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
            reinterpret_cast<void**>(&services)))) {
        action(*services);
        // Released before CoUninitialize, which may unload the component behind the pointer.
        services->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
}

} // namespace

// Every CP1252 byte becomes one wide character: the byte 0x97 in the history title becomes the
// dash U+2014.
std::wstring FromCp1252(std::string_view cp1252)
{
    return Widen(1252, cp1252);
}

std::wstring FromUtf8(std::string_view utf8)
{
    return Widen(CP_UTF8, utf8);
}

std::string ToUtf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    // For CP_UTF8 the last two arguments have to be null, or the call fails. With no flags set, an
    // unpaired surrogate becomes U+FFFD instead of an error.
    const int length = WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

UINT SystemDpi()
{
    // Looked up at the first call and kept, a null result included.
    static const auto forSystem = UserCall<GetDpiForSystemCall>("GetDpiForSystem");
    if (forSystem)
        return forSystem();
    HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    // Never returns 0, since Unscale divides by the resolution.
    return dpi ? dpi : kDesignedDpi;
}

UINT WindowDpi(HWND window)
{
    static const auto forWindow = UserCall<GetDpiForWindowCall>("GetDpiForWindow");
    if (forWindow && window) {
        // A result of 0 means the window handle is not valid; the system's resolution then serves,
        // as it does for a null window.
        const UINT dpi = forWindow(window);
        if (dpi)
            return dpi;
    }
    return SystemDpi();
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background, bool programIcon)
{
    WNDCLASSEXW type {};
    type.cbSize = sizeof type;
    // A name already registered keeps its first procedure, brush and icon; the arguments of a
    // later call have no effect.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &type))
        return;
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour index plus one in place of a brush, so that index 0 differs
    // from no brush: COLOR_WINDOW, 5, is passed as 6.
    if (background != kNoBackground)
        type.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    type.lpszClassName = name;
    // The icon is the resource with the number 1 in the program's own module.
    if (programIcon)
        type.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    RegisterClassExW(&type);
}

HWND NewChild(HWND parent, const wchar_t* type, DWORD style, int id, DWORD exStyle)
{
    // For a child window the menu argument carries the control's id. The control is not visible
    // unless style includes WS_VISIBLE.
    return CreateWindowExW(exStyle, type, L"", WS_CHILD | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void PlaceDesigned(HWND control, int left, int top, int width, int height, UINT dpi)
{
    // Position and size are each rounded on their own: at 144 dpi a left of 10 becomes 15 and a
    // width of 75 becomes 113, from 112.5. Stacking order and activation stay as they are.
    SetWindowPos(control, nullptr, Scale(left, dpi), Scale(top, dpi), Scale(width, dpi), Scale(height, dpi),
        SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi)
{
    static const auto adjust = UserCall<AdjustForDpiCall>("AdjustWindowRectExForDpi");
    // The client area starts at 0, 0 and the frame grows outwards from it, so left and top turn
    // negative. The differences below therefore give the whole size. The FALSE arguments mean a
    // window without a menu bar.
    RECT rect { 0, 0, width, height };
    if (!adjust || !adjust(&rect, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return { rect.right - rect.left, rect.bottom - rect.top };
}

HFONT CreateDialogFont(int points, bool bold, UINT dpi)
{
    static const auto parameters = UserCall<ParametersForDpiCall>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    // The fallback reports metrics for the system's resolution. That does no harm to the size,
    // because height and width are replaced below and only the remaining font properties are kept.
    if (!parameters || !parameters(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    // A point is 1/72 inch: 9 points at 96 dpi give 12 pixels. The minus sign asks for that
    // character height without the internal leading; a positive value would mean the whole cell
    // and give smaller letters.
    font.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
    font.lfWidth = 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = FALSE;
    return CreateFontIndirectW(&font);
}

SIZE MeasureText(HWND window, HFONT font, std::wstring_view text)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size {};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    // Empty text has no extent, so the font's line height is used and an empty line keeps its
    // room; the width stays 0.
    if (text.empty()) {
        TEXTMETRICW metrics {};
        GetTextMetricsW(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    // The device context must not keep the caller's font selected, as a selected font cannot be
    // deleted.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

std::wstring TipText(std::wstring_view text)
{
    // The measure counts characters instead of pixels, with one more for the ellipsis when
    // something is left out. Of 1500 characters, a head of 500 and a tail of 499 measure 1000,
    // just within kTipChars.
    const Dialogs::TMiddleCut cut = Dialogs::CutInMiddle(
        text.size(), static_cast<int>(kTipChars), [&](std::size_t head, std::size_t tail) {
            return static_cast<int>(head + tail >= text.size() ? text.size() : head + tail + 1);
        });
    if (!cut.Cut)
        return std::wstring(text);
    return std::wstring(text.substr(0, cut.Head)) + L'\u2026'
        + std::wstring(text.substr(text.size() - cut.Tail));
}

void SetAccessibleName(HWND control, const std::wstring& name)
{
    AnnotateControl(control, name);
}

void SetAccessibleDescription(HWND control, const std::wstring& description)
{
    // AnnotateControl takes name and description together, so the control's own text is passed
    // along as the name. The buffer holds up to 511 characters and the terminator.
    wchar_t text[512] {};
    GetWindowTextW(control, text, 512);
    AnnotateControl(control, text, description);
}

void AnnounceText(HWND control, bool assertive)
{
    // The property is set before the events go out, so that a screen reader asking on their
    // arrival finds it. The events are sent even when the service was not available.
    WithPropServices([&](IAccPropServices& services) {
        VARIANT live;
        VariantInit(&live);
        live.vt = VT_I4;
        live.lVal = assertive ? kLiveAssertive : kLivePolite;
        services.SetHwndProp(
            control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, live);
    });
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(kEventLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
    if (assertive)
        NotifyWinEvent(EVENT_SYSTEM_ALERT, control, OBJID_CLIENT, CHILDID_SELF);
}

RECT MonitorRect(HWND window, bool workArea)
{
    // A window outside all monitors gets the nearest one; without a window the primary monitor is
    // taken.
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info {};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    return workArea ? info.rcWork : info.rcMonitor;
}

POINT DialogPlace(HWND owner, SIZE outer)
{
    const RECT screen = MonitorRect(owner, false);
    const RECT work = MonitorRect(owner, true);
    // The layout rules take left, top, width and height instead of RECT's edges. Left of the
    // primary monitor coordinates are negative: edges -1920 and 0 give left -1920 and width 1920.
    const Dialogs::TRect screenRect { screen.left, screen.top, screen.right - screen.left,
        screen.bottom - screen.top };
    const Dialogs::TRect workRect { work.left, work.top, work.right - work.left, work.bottom - work.top };
    Dialogs::TPoint at;
    if (owner) {
        RECT ownerRect;
        GetWindowRect(owner, &ownerRect);
        at = Dialogs::PlaceOverOwner({ ownerRect.left, ownerRect.top, ownerRect.right - ownerRect.left,
                                         ownerRect.bottom - ownerRect.top },
            { outer.cx, outer.cy }, screenRect);
    } else {
        at = Dialogs::CentreOnScreen({ outer.cx, outer.cy }, screenRect);
    }
    // Centring used the whole monitor; only this step heeds the taskbar, so a dialog that already
    // fits the work area stays centred.
    at = Dialogs::KeepOnScreen(at, { outer.cx, outer.cy }, workRect);
    return { at.X, at.Y };
}

void RunModal(HWND window, HWND owner, const std::function<HWND()>& focus, const bool& running,
    const std::function<bool(const MSG&)>& takeKey)
{
    // An owner that was disabled on entry, by another modal window for instance, is left disabled
    // at the end.
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    if (ownerEnabled)
        EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    if (HWND first = focus())
        SetFocus(first);

    MSG message;
    bool quit = false;
    // running is a reference that a handler called from this loop sets to false. It is read again
    // only after a message, so a change made elsewhere goes unnoticed while GetMessageW waits.
    while (running) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            quit = true;
            break;
        }
        // takeKey comes first because IsDialogMessageW consumes keys such as Tab, Enter and Esc. A
        // message taken by either is finished and must not be dispatched again.
        if (takeKey(message) || IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Enabled before the window is hidden: Windows cannot activate a disabled owner and would
    // bring another program's window forward.
    if (ownerEnabled)
        EnableWindow(owner, TRUE);
    ShowWindow(window, SW_HIDE);
    if (owner)
        SetActiveWindow(owner);
    // The loop above has consumed the WM_QUIT, so it is posted anew with its exit code, which
    // wParam carries.
    if (quit)
        PostQuitMessage(static_cast<int>(message.wParam));
}

} // namespace Win32Ui
