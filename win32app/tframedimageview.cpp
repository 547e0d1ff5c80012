// SPDX-License-Identifier: MIT
#include "tframedimageview.h"

#include "win32util.h"

#include <algorithm>
#include <vector>

namespace Win32Ui {

namespace {

// Implements a child window that paints a picture, or a label when there is none, inside an
// optional bevelled frame with a caption. The setters only store their values and invalidate the
// window. The drawing happens in Paint, which Procedure reaches on WM_PAINT through the object
// pointer in the window's user data. Paint composes everything in a memory bitmap, copies it to
// the screen once, and records in pictureRect_ where the picture was placed.
constexpr wchar_t kClassName[] = L"TFramedImage";

// Right and bottom are exclusive, and an empty or inverted band draws nothing. The opaque,
// textless ExtTextOutW fills without creating a brush but leaves the colour set as the DC's
// background, so text drawn later must set its own.
void FillBand(HDC dc, const Components::TRect& band, COLORREF colour)
{
    if (band.Right <= band.Left || band.Bottom <= band.Top)
        return;
    const RECT rect { band.Left, band.Top, band.Right, band.Bottom };
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// The picture's premultiplied pixels over an opaque background.
std::vector<std::uint32_t> OverBackground(const TDecodedPicture& picture, COLORREF background)
{
    const std::uint32_t r = GetRValue(background);
    const std::uint32_t g = GetGValue(background);
    const std::uint32_t b = GetBValue(background);
    std::vector<std::uint32_t> pixels(picture.Pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = picture.Pixels[i];
        // The picture's channels are already multiplied by alpha, so only the background is
        // weighted. With alpha 128, blue 100 and background blue 240, rest is 127, the background
        // adds (240 * 127 + 127) / 255 = 120, and the result is 220.
        const std::uint32_t rest = 255 - (p >> 24);
        const std::uint32_t pb = (p & 0xff) + (b * rest + 127) / 255;
        const std::uint32_t pg = ((p >> 8) & 0xff) + (g * rest + 127) / 255;
        const std::uint32_t pr = ((p >> 16) & 0xff) + (r * rest + 127) / 255;
        // The clamp keeps a channel that exceeds its alpha from spilling into the neighbouring
        // channel's bits.
        pixels[i] = 0xff000000u | (std::min(pr, 255u) << 16) | (std::min(pg, 255u) << 8) | std::min(pb, 255u);
    }
    return pixels;
}

} // namespace

TFramedImageView::TFramedImageView(HWND parent, int id, const RECT& place)
{
    // The class is registered with DefWindowProcW, so messages sent during creation do not reach
    // this object yet.
    RegisterWindowClass(kClassName, DefWindowProcW, kNoBackground, false);
    window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, place.left, place.top,
        place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // The pointer is stored before the procedure is switched, so Procedure finds the object from
    // its first message on.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TFramedImageView::Procedure));
}

TFramedImageView::~TFramedImageView()
{
    // The window may already be gone, for instance destroyed along with its parent. Otherwise the
    // default procedure is put back first, so that messages sent during destruction do not reach
    // an object that is being torn down.
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
        DestroyWindow(window_);
    }
}

void TFramedImageView::SetPicture(std::optional<TDecodedPicture> picture)
{
    picture_ = std::move(picture);
    InvalidateRect(window_, nullptr, FALSE);
}

void TFramedImageView::SetFraming(bool frame3D, int bevelWidth, bool stretchRatio, bool centerView)
{
    frame3D_ = frame3D;
    bevelWidth_ = bevelWidth;
    stretchRatio_ = stretchRatio;
    centerView_ = centerView;
    InvalidateRect(window_, nullptr, FALSE);
}

void TFramedImageView::SetCaption(const std::wstring& caption)
{
    caption_ = caption;
    InvalidateRect(window_, nullptr, FALSE);
}

void TFramedImageView::SetChecked(bool checked, COLORREF checkColor)
{
    checked_ = checked;
    checkColor_ = checkColor;
    InvalidateRect(window_, nullptr, FALSE);
}

void TFramedImageView::SetEmptyLabel(bool show, const std::wstring& label)
{
    showEmptyLabel_ = show;
    emptyLabel_ = label;
    InvalidateRect(window_, nullptr, FALSE);
}

void TFramedImageView::SetFont(HFONT font)
{
    // Only the handle is kept and the destructor does not delete it, so the caller's font must
    // outlive its use here.
    font_ = font;
    InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK TFramedImageView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* view = reinterpret_cast<TFramedImageView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint run even without a view, because an update region left invalid
        // would make Windows send WM_PAINT again and again.
        HDC dc = BeginPaint(window, &paint);
        if (view)
            view->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void TFramedImageView::Paint(HDC target)
{
    RECT client;
    GetClientRect(window_, &client);
    const int w = client.right;
    const int h = client.bottom;
    if (w <= 0 || h <= 0)
        return;
    // Painted off screen first, so a preview change does not flicker.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The check colour replaces the button face behind the frame, label and caption, but not
    // behind transparent picture pixels, which are blended over face below.
    const COLORREF brush = checked_ ? checkColor_ : face;
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    const int textHeight = metrics.tmHeight;
    const Components::TFraming framing { w, h, frame3D_, bevelWidth_, caption_.empty() ? 0 : textHeight,
        stretchRatio_, centerView_ };
    const int m = frame3D_ ? bevelWidth_ : 0;

    // A new bitmap has no defined content and WM_ERASEBKGND erases nothing, so the whole canvas is
    // filled first.
    FillBand(dc, { 0, 0, w, h }, brush);
    if (frame3D_) {
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
        const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
        for (int k = 0; k < bevelWidth_; ++k) {
            // Each pass draws a ring one pixel further in. On a 10 x 10 view, ring 0 has light on
            // the top and left at positions 0 to 8 and dark along the whole of column 9 and row 9,
            // so the top right and bottom left corners are dark.
            const int l = k, t = k, r = w - 1 - k, b = h - 1 - k;
            // A bevel thicker than half the view stops here: at height 4, ring 2 would have its
            // top at 2 and its bottom at 1.
            if (r < l || b < t)
                break;
            FillBand(dc, { l, t, r, t + 1 }, light);
            FillBand(dc, { l, t, l + 1, b }, light);
            FillBand(dc, { r, t, r + 1, b + 1 }, dark);
            FillBand(dc, { l, b, r + 1, b + 1 }, dark);
        }
    }
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (!picture_) {
        pictureRect_ = Components::TRect { 0, 0, w, h };
        if (showEmptyLabel_) {
            SIZE size {};
            GetTextExtentPoint32W(dc, emptyLabel_.c_str(), static_cast<int>(emptyLabel_.size()), &size);
            SetBkColor(dc, brush);
            TextOutW(dc, (w - size.cx) / 2, (h - size.cy) / 2, emptyLabel_.c_str(),
                static_cast<int>(emptyLabel_.size()));
        }
    } else {
        // A picture's pixels are designed pixels: on a scaled screen it is drawn as large as
        // the view around it grew.
        const UINT dpi = WindowDpi(window_);
        pictureRect_
            = Components::PlacePicture(framing, Scale(picture_->Width, dpi), Scale(picture_->Height, dpi));
        // Only the part inside the frame is drawn on.
        const Components::TRect inner { m, m, w - m, h - m };
        // The DC takes a copy of the region, so this handle stays ours and is deleted after
        // drawing.
        HRGN clip = CreateRectRgn(inner.Left, inner.Top, inner.Right, inner.Bottom);
        SelectClipRgn(dc, clip);
        const std::vector<std::uint32_t> pixels = OverBackground(*picture_, face);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = picture_->Width;
        info.bmiHeader.biHeight = -picture_->Height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, pictureRect_.Left, pictureRect_.Top, pictureRect_.Width(), pictureRect_.Height(), 0,
            0, picture_->Width, picture_->Height, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        // The clip is lifted so that it does not cut the surround or the caption.
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
        // The surround around the picture (in the check colour when checked).
        const Components::TRect& d = pictureRect_;
        if (checked_) {
            // The four bands circle the picture without overlapping. With m = 2, a 100 x 80 view
            // and the picture from (20, 10) to (80, 60), the top band spans x 2 to 80, the right
            // one y 2 to 60, the bottom one x 20 to 98 and the left one y 10 to 78.
            FillBand(dc, { m, m, d.Right, d.Top }, brush);
            FillBand(dc, { d.Right, m, w - m, d.Bottom }, brush);
            FillBand(dc, { d.Left, d.Bottom, w - m, h - m }, brush);
            FillBand(dc, { m, d.Top, d.Left, h - m }, brush);
        }
    }
    if (!caption_.empty()) {
        // The character that reaches the width is kept, as in the Qt view.
        const int available = w - 2 * m;
        std::wstring shown = caption_;
        SIZE size {};
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        if (size.cx > available) {
            shown.clear();
            // The width is measured before each character is added, so the one that crosses the
            // limit stays. With 10 pixel characters and 25 available, three are kept. At least one
            // character is kept however narrow the view, and a caption that is too wide shows at
            // most 255.
            for (std::size_t i = 0; i < caption_.size() && i < 255; ++i) {
                GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
                if (!shown.empty() && size.cx >= available)
                    break;
                shown.push_back(caption_[i]);
            }
        }
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        SetBkColor(dc, brush);
        // A shortened caption can be wider than the space, which makes it overhang equally on both
        // sides.
        TextOutW(dc, (w - size.cx) / 2, h - textHeight - bevelWidth_, shown.c_str(),
            static_cast<int>(shown.size()));
    }

    BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    // The old objects go back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    if (oldFont)
        SelectObject(dc, oldFont);
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
}

} // namespace Win32Ui
