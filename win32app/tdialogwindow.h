// SPDX-License-Identifier: MIT
#pragma once

// The question and the message dialog as Win32 windows (window classes "TFragefenster" and
// "TMeldungsfenster"), laid out by the same rules as the Qt dialogs (the layout unit): up to
// ten lines split at "|", a bold line for "<b>" in the question, the client area from the
// widest line and the button row, placed by its outer size centred over the owner window
// and kept on its screen. Designed pixels are scaled by the monitor's resolution, and the
// dialog is laid out again when moved to a monitor of another one. A line too wide for the
// screen is cut in its middle; its whole text is the line's tooltip and part of the
// dialog's accessible description.

#include "dialoganswer.h"
#include "dialoglayout.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Win32Ui {

// Control identifiers, for keyboard handling and for programs that drive the dialogs.
inline constexpr int kIdJa = 101;
inline constexpr int kIdNein = 102;
inline constexpr int kIdAbbruch = 103;
inline constexpr int kIdOK = 104;
inline constexpr int kIdCheckbox = 105;
inline constexpr int kIdPicture = 110;
inline constexpr int kIdFirstLine = 111; // up to kIdFirstLine + 9

using Dialogs::TAnswer;
using Dialogs::TButtons;
using Dialogs::TIconKind;

// One showing of either dialog over a Win32 window (dialogoptions.h); a message ignores
// the buttons and the focus, and its captions are OK's and the check box's.
using TQuestionOptions = Dialogs::TQuestionOptionsFor<HWND>;

class TDialogWindow {
public:
    enum class TKind { Question, Message };

    explicit TDialogWindow(TKind kind);
    TDialogWindow(const TDialogWindow&) = delete;
    TDialogWindow& operator=(const TDialogWindow&) = delete;
    ~TDialogWindow();

    // Texts are CP1252, as the text tables hold them. The question answers the button
    // pressed (Escape and the close box answer Abbruch); a message answers Ja, its result 0.
    TAnswer Execute(const TQuestionOptions& options);
    // The byte form of the same, returning the answer's byte.
    std::uint8_t Execute(const std::string& title, const std::string& text, std::uint8_t iconKind, HWND owner,
        std::uint8_t defaultButton, std::uint8_t buttons, const std::vector<std::string>* buttonTexts,
        bool showCheckbox);

    void SetFontPointSize(int points) { points_ = points; }
    int FontPointSize() const { return points_; }

    // The last showing's layout in designed pixels, and where its frame went.
    const Dialogs::TDialogGeometry& Geometry() const { return geometry_; }
    POINT PlacedAt() const { return placedAt_; }
    // The resolution the last showing is laid out at.
    UINT LaidOutDpi() const { return dpi_; }
    HWND Handle() const { return window_; }
    bool Visible() const { return window_ && IsWindowVisible(window_); }
    // The tooltip of the line at index (from 0): the whole text of a line shown cut, else empty.
    std::wstring LineTip(int index) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Create();
    void Finish(TAnswer answer);
    // What Escape and the close box answer.
    TAnswer Dismissed() const { return kind_ == TKind::Question ? TAnswer::Abbruch : TAnswer::Ja; }
    bool TakeKey(const MSG& message);
    int Dpi() const;
    // Lays the showing out at dpi for a monitor of that work area: fonts, lines, picture,
    // buttons, check box; returns the window's outer size.
    SIZE LayOut(const TQuestionOptions& options, UINT dpi, const RECT& work);
    // WM_DPICHANGED while shown: laid out again at dpi, placed at the suggested rectangle.
    void ResolutionChanged(UINT dpi, const RECT& suggested);
    void SetLineTip(HWND line, std::wstring text);

    TKind kind_;
    HWND window_ = nullptr;
    HWND picture_ = nullptr;
    std::array<HWND, Dialogs::kMaxLines> lines_ {};
    HWND ja_ = nullptr;
    HWND nein_ = nullptr;
    HWND abbruch_ = nullptr;
    HWND ok_ = nullptr;
    HWND checkbox_ = nullptr;
    HWND tips_ = nullptr;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    int points_ = 8;
    bool running_ = false;
    TAnswer answer_ = TAnswer::Abbruch;
    Dialogs::TDialogGeometry geometry_;
    POINT placedAt_ {};
    TQuestionOptions shown_;
    UINT dpi_ = 96;
};

} // namespace Win32Ui
