// SPDX-License-Identifier: MIT
#pragma once

// The framed image view as a Win32 control (window class "TFramedImage"): one picture with
// an optional raised 3D frame, shrink-to-fit and centring by the same rules as the Qt view,
// a caption line, a check highlight and an empty label. It paints the parent's button-face
// colour around the picture; a picture with transparency (an icon) is blended onto it.

#include "framing.h"
#include "wicpicture.h"

#include <windows.h>

#include <optional>
#include <string>

namespace Win32Ui {

class TFramedImageView {
public:
    // A child of parent at the designed rectangle (pixels at the parent's resolution).
    TFramedImageView(HWND parent, int id, const RECT& place);
    TFramedImageView(const TFramedImageView&) = delete;
    TFramedImageView& operator=(const TFramedImageView&) = delete;
    ~TFramedImageView();

    HWND Handle() const { return window_; }

    // Shows picture (or an empty view) at the next paint.
    void SetPicture(std::optional<TDecodedPicture> picture);
    bool Empty() const { return !picture_; }
    const TDecodedPicture* Picture() const { return picture_ ? &*picture_ : nullptr; }

    void SetFraming(bool frame3D, int bevelWidth, bool stretchRatio, bool centerView);
    void SetCaption(const std::wstring& caption);
    void SetChecked(bool checked, COLORREF checkColor = RGB(255, 0, 0));
    void SetEmptyLabel(bool show, const std::wstring& label = L"Empty");
    void SetFont(HFONT font);

    // Where the last paint put the picture, in client pixels.
    Components::TRect PictureRect() const { return pictureRect_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc);

    HWND window_ = nullptr;
    std::optional<TDecodedPicture> picture_;
    bool frame3D_ = false;
    int bevelWidth_ = 1;
    bool stretchRatio_ = false;
    bool centerView_ = false;
    bool checked_ = false;
    COLORREF checkColor_ = RGB(255, 0, 0);
    bool showEmptyLabel_ = false;
    std::wstring emptyLabel_ = L"Empty";
    std::wstring caption_;
    HFONT font_ = nullptr;
    Components::TRect pictureRect_;
};

} // namespace Win32Ui
