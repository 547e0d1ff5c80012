// SPDX-License-Identifier: MIT
// zorvik.exe: the window over the planner's installation of the current user.
#include "twindowprogram.h"

#include "screenshot.h"
#include "win32util.h"

#include <windows.h>

#include <commctrl.h>

// Creates the window, shows it, lets the program start up and then runs the message loop until
// WM_QUIT, whose code becomes the exit code. An exception during start-up is shown in a box and
// ends the program with 1, as a StartUp that returns false does without one.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int exitCode = 0;
    {
        Win32Ui::TWindowProgram program(Platform::TWinePrefix::FromEnvironment());
        HWND window = program.Window().Handle();
        // A start with SW_HIDE would leave the program running unseen, so it is shown normally.
        ShowWindow(window, show == SW_HIDE ? SW_SHOWNORMAL : show);
        UpdateWindow(window);
        try {
            if (!program.StartUp())
                return 1;
            // ZORVIK_SCREENSHOT: the window as first shown, saved as PNG, then the program ends.
            if (const auto file = Win32Ui::ScreenshotFile()) {
                Win32Ui::SaveScreenshot(window, *file);
                return 0;
            }
            program.AfterShowing();
        } catch (const std::exception& error) {
            Win32Ui::ShowError(window, error);
            return 1;
        }
        MSG message;
        // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Enter presses the focused push button, as Space does.
            if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN
                && (message.lParam & (1 << 30)) == 0) {
                // Bit 30 is set when the key was already down, so holding Enter clicks once.
                HWND focus = GetFocus();
                wchar_t type[16] {};
                if (focus && IsChild(window, focus) && GetClassNameW(focus, type, 16)
                    && lstrcmpiW(type, L"Button") == 0) {
                    SendMessageW(focus, BM_CLICK, 0, 0);
                    continue;
                }
            }
            // Shortcuts come first, since IsDialogMessageW would use up keys such as Tab and the
            // arrows.
            if (program.Window().TranslateShortcut(message) || IsDialogMessageW(window, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        exitCode = static_cast<int>(message.wParam);
    }
    CoUninitialize();
    return exitCode;
}
