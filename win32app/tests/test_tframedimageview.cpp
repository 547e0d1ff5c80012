// SPDX-License-Identifier: MIT
// The Win32 view draws a picture where the shared framing rules put it, blends an icon's
// transparency onto the button face, and shows nothing of a previous picture once emptied.
#include "tframedimageview.h"

#include "testpictures.h"
#include "wicpicture.h"

#include <gtest/gtest.h>

namespace {

using namespace Win32Ui;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW type {};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"ViewTestParent";
        RegisterClassW(&type);
        parent_ = CreateWindowExW(0, L"ViewTestParent", L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override { DestroyWindow(parent_); }

    // The view's pixel at (x, y) as 0xRRGGBB after a paint.
    COLORREF PixelAt(TFramedImageView& view, int x, int y)
    {
        RedrawWindow(view.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(view.Handle());
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(view.Handle(), dc);
        return colour;
    }

    HWND parent_ = nullptr;
};

TEST_F(ViewTest, DrawsWhereTheFramingPutsThePicture)
{
    TFramedImageView view(parent_, 1, RECT { 10, 10, 230, 230 });
    view.SetPicture(DecodePicture(TestPictures::Bmp(400, 300), {}));
    // No option (the main window's views): the picture at its size in the corner, cut.
    EXPECT_EQ(PixelAt(view, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(view.PictureRect(), (Components::TRect { 0, 0, 400, 300 }));

    // Framed, stretched and centred: the area (2, 2)-(218, 218) takes 216 x 162, centred.
    view.SetFraming(true, 2, true, true);
    EXPECT_EQ(PixelAt(view, 110, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(view.PictureRect(), (Components::TRect { 2, 29, 218, 191 }));
    EXPECT_EQ(PixelAt(view, 3, 31), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(view, 216, 189), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(view, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelAt(view, 219, 219), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(ViewTest, IconTransparencyShowsTheFaceAndAnEmptiedViewShowsNothing)
{
    TFramedImageView view(parent_, 1, RECT { 0, 0, 100, 100 });
    view.SetPicture(DecodePicture(TestPictures::Ico(32, 32), {}));
    EXPECT_EQ(PixelAt(view, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(view, 30, 2), GetSysColor(COLOR_BTNFACE));
    view.SetPicture(std::nullopt);
    EXPECT_EQ(PixelAt(view, 2, 2), GetSysColor(COLOR_BTNFACE));
}

} // namespace
