// SPDX-License-Identifier: MIT
#include "errorbox.h"

#include "accessiblename.h"
#include "dialoglayout.h"
#include "win32util.h"

#include <commctrl.h>

namespace Win32Ui {

namespace {

// The box being opened on this thread: what its hook gives it once it is shown.
struct TOpening {
    HHOOK Hook = nullptr;
    // Points at ShowErrorBox's argument, so it is valid only while that call runs.
    const std::wstring* Whole = nullptr;
    bool Cut = false;
    // Set at the first activation: a box that is activated again gets no second tooltip.
    bool Done = false;
};
// A hook procedure has no parameter for data of its own, so it finds the box's text here. The hook
// runs on the thread that set it.
thread_local TOpening t_opening;

LRESULT CALLBACK OnBoxShown(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && !t_opening.Done) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t type[16] {};
        GetClassNameW(box, type, 16);
        // The window class of system dialogs, message boxes among them; the activation of other
        // windows is passed over.
        if (lstrcmpW(type, L"#32770") == 0) {
            t_opening.Done = true;
            // The empty name lets the standard object go on naming the box by its title.
            AnnotateControl(box, {}, *t_opening.Whole);
            if (t_opening.Cut) {
                // Owned by the box, the tooltip goes with it.
                HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                    WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, box, nullptr, GetModuleHandleW(nullptr), nullptr);
                // A maximum width is also what makes a tooltip break its text into lines.
                SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, Scale(400, WindowDpi(box)));
                std::wstring tip = TipText(*t_opening.Whole);
                TTTOOLINFOW tool {};
                tool.cbSize = sizeof tool;
                // uId is a window handle, making the whole box the tool, and the tooltip watches
                // the box's mouse messages by itself.
                tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
                tool.hwnd = box;
                tool.uId = reinterpret_cast<UINT_PTR>(box);
                tool.lpszText = tip.data();
                SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            }
        }
    }
    return CallNextHookEx(t_opening.Hook, code, wParam, lParam);
}

// The text's width in the font the message box writes with.
class TMessageFont {
public:
    explicit TMessageFont(UINT dpi)
    {
        NONCLIENTMETRICSW metrics {};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        // The metrics are for the system's DPI: a height of -12 at 96 becomes -18 for a window at
        // 144.
        metrics.lfMessageFont.lfHeight
            = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);
        dc_ = GetDC(nullptr);
        old_ = SelectObject(dc_, font_);
    }
    TMessageFont(const TMessageFont&) = delete;
    TMessageFont& operator=(const TMessageFont&) = delete;
    ~TMessageFont()
    {
        // A font must not be deleted while it is selected, so the old one goes back first.
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
        DeleteObject(font_);
    }

    // The cast holds because wchar_t has 16 bits on Windows. A failed measurement gives 0.
    int Width(std::u16string_view text) const
    {
        SIZE size {};
        GetTextExtentPoint32W(
            dc_, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    }

private:
    HFONT font_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

} // namespace

void ShowErrorBox(HWND owner, const std::wstring& text, const std::wstring& title)
{
    const RECT work = MonitorRect(owner, true);
    const UINT dpi = owner ? WindowDpi(owner) : SystemDpi();
    std::wstring shown;
    {
        // The block frees font and screen DC before the box opens and waits for the user.
        const TMessageFont font(dpi);
        const std::u16string cut = Dialogs::WithLongRunsCut(std::u16string(text.begin(), text.end()),
            Dialogs::ErrorTextRoom(work.right - work.left),
            [&font](std::u16string_view run) { return font.Width(run); });
        shown.assign(cut.begin(), cut.end());
    }
    // Set just before the box opens and for this thread alone. Cut is true exactly when shortening
    // changed the text.
    t_opening = { SetWindowsHookExW(WH_CBT, OnBoxShown, nullptr, GetCurrentThreadId()), &text, shown != text,
        false };
    MessageBoxW(owner, shown.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
    // Without a hook the box still appears, only without description and tooltip.
    if (t_opening.Hook)
        UnhookWindowsHookEx(t_opening.Hook);
    t_opening = {};
}

} // namespace Win32Ui
