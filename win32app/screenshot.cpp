// SPDX-License-Identifier: MIT
#include "screenshot.h"

#include <wincodec.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Win32Ui {

// Picks the target file from an environment variable and writes a window's picture to it as a
// 32-bit PNG. The capture repaints the window, copies its rectangle from the screen into a memory
// bitmap, then hands the pixels to the Windows Imaging Component. Because the source is the screen
// itself, the window has to be visible and uncovered meanwhile. The calling thread needs COM
// initialised beforehand, since nothing here does that.
std::optional<std::filesystem::path> ScreenshotFile()
{
    wchar_t value[MAX_PATH] {};
    const DWORD length = GetEnvironmentVariableW(L"ZORVIK_SCREENSHOT", value, MAX_PATH);
    // Zero means unset or empty. For a value that does not fit, the call returns the size it
    // needs, so 259 characters is the longest path accepted.
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::filesystem::path(value);
}

void SaveScreenshot(HWND window, const std::filesystem::path& file)
{
    // Everything pending is painted first.
    MSG message;
    // 50 rounds of 10 ms give messages posted by earlier painting about half a second to arrive.
    for (int round = 0; round < 50; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Sleep(10);
    }
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, the order WritePixels expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The screen's pixels where the window is: what the user sees, frame included.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // The bits go away with DeleteObject, so they are copied out before it.
    memcpy(pixels.data(), bits, pixels.size());
    // GDI gives a pixel's fourth byte no meaning, but the PNG reads it as alpha; 0xff makes the
    // picture opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xff;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Each step's result; the first failing one is named.
    const char* failed = nullptr;
    // After a failure this returns false, so the && chain stops before a later step can use an
    // interface pointer that was never set.
    const auto step = [&](HRESULT result, const char* what) {
        if (!failed && FAILED(result))
            failed = what;
        return !failed;
    };
    // SetPixelFormat may replace this with the nearest format the encoder supports, hence the
    // comparison after it.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    step(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
             reinterpret_cast<void**>(&factory)),
        "no imaging component")
        && step(factory->CreateStream(&stream), "no stream")
        && step(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE), "the file cannot be created")
        && step(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "no PNG encoder")
        && step(encoder->Initialize(stream, WICBitmapEncoderNoCache), "the encoder does not start")
        && step(encoder->CreateNewFrame(&frame, nullptr), "no frame")
        && step(frame->Initialize(nullptr), "no frame")
        && step(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "no size")
        && step(frame->SetPixelFormat(&format), "no pixel format")
        && step(IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) ? S_OK : E_FAIL, "no 32-bit pixels")
        && step(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width * 4),
                    static_cast<UINT>(pixels.size()), pixels.data()),
            "the pixels are not taken")
        && step(frame->Commit(), "the frame is not written")
        && step(encoder->Commit(), "the file is not written");
    // Released before the throw, so a failed step leaks nothing.
    for (IUnknown* each : std::initializer_list<IUnknown*> { frame, encoder, stream, factory })
        if (each)
            each->Release();
    if (failed)
        throw std::runtime_error(std::string("the screenshot could not be written: ") + failed);
}

} // namespace Win32Ui
