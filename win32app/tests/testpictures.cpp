// SPDX-License-Identifier: MIT
#include "testpictures.h"

#include <windows.h>

#include <wincodec.h>

#include <cstring>
#include <stdexcept>

namespace TestPictures {

namespace {

// Builds test images in memory whose pixels can be predicted from one function, Pattern. The BMP
// and ICO makers append their headers and rows by hand and share DibPart, while the JPEG and PNG
// makers send the same pattern through a WIC encoder in Encode. The handwritten formats go field
// by field into a growing vector, so the order of the calls is the byte layout of the file.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first, so 0x11223344 is stored as 44 33 22 11, the little-endian order BMP and
// ICO use.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A BITMAPINFOHEADER and bottom-up 32-bit rows; heightField is what the header claims.
void DibPart(std::vector<std::uint8_t>& out, int width, int height, int heightField, bool iconAlpha)
{
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    // An icon passes twice its real height here because the field also counts the rows of the AND
    // mask; the loop below still writes only height rows.
    Put32(out, static_cast<std::uint32_t>(heightField));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0); // BI_RGB
    Put32(out, static_cast<std::uint32_t>(width * height * 4));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height in the header means the bottom row comes first. At four bytes a pixel the
    // rows need no padding.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = Pattern(x, y, width, height);
            // In a 32 pixel wide icon, columns 16 to 31 get alpha 0 but keep their colour bytes.
            const bool transparent = iconAlpha && x >= width / 2;
            Put32(out, rgb | (transparent ? 0u : 0xff000000u));
        }
}

// Draws the pattern into a 24-bit buffer, lets WIC encode it into a memory stream and copies the
// result out. It throws when the WIC factory cannot be created.
std::vector<std::uint8_t> Encode(const GUID& container, int width, int height)
{
    IWICImagingFactory* factory = nullptr;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
            IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        throw std::runtime_error("no WIC");
    IStream* memory = nullptr;
    // TRUE ties the memory block to the stream, which frees it on its last release, so the bytes
    // must be copied out before that.
    CreateStreamOnHGlobal(nullptr, TRUE, &memory);
    IWICBitmapEncoder* encoder = nullptr;
    factory->CreateEncoder(container, nullptr, &encoder);
    encoder->Initialize(memory, WICBitmapEncoderNoCache);
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    encoder->CreateNewFrame(&frame, &options);
    frame->Initialize(options);
    frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    frame->SetPixelFormat(&format);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = Pattern(x, y, width, height);
            std::uint8_t* p = &rows[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(rgb);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    frame->WritePixels(
        static_cast<UINT>(height), static_cast<UINT>(width * 3), static_cast<UINT>(rows.size()), rows.data());
    // The frame must be committed before the encoder, and the stream holds the finished file only
    // after both.
    frame->Commit();
    encoder->Commit();
    HGLOBAL global = nullptr;
    GetHGlobalFromStream(memory, &global);
    const SIZE_T size = GlobalSize(global);
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), GlobalLock(global), size);
    GlobalUnlock(global);
    if (options)
        options->Release();
    frame->Release();
    encoder->Release();
    memory->Release();
    factory->Release();
    return bytes;
}

} // namespace

// For odd sizes the middle belongs to the right and bottom: at width 101, columns 50 to 100 are
// right. The top byte stays zero, so callers add alpha themselves.
std::uint32_t Pattern(int x, int y, int width, int height)
{
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!right && !bottom)
        return 0xff0000;
    if (right && !bottom)
        return 0x00ff00;
    if (!right)
        return 0x0000ff;
    return 0xffffff;
}

std::vector<std::uint8_t> Bmp(int width, int height)
{
    std::vector<std::uint8_t> out { 'B', 'M' };
    // A 4 x 4 bitmap gives 14 + 40 + 64 = 118 bytes.
    const std::uint32_t size = 14 + 40 + static_cast<std::uint32_t>(width * height * 4);
    Put32(out, size);
    Put32(out, 0);
    Put32(out, 14 + 40);
    DibPart(out, width, height, height, false);
    return out;
}

std::vector<std::uint8_t> Ico(int width, int height)
{
    // The image is built first because the directory entry in front of it has to state its size.
    std::vector<std::uint8_t> image;
    DibPart(image, width, height, 2 * height, true);
    // The AND mask: one bit a pixel, rows padded to 32 bits, all zero (the alpha decides).
    const int maskRow = ((width + 31) / 32) * 4;
    // A width of 32 gives 4 mask bytes a row, a width of 33 gives 8.
    image.resize(image.size() + static_cast<std::size_t>(maskRow * height), 0);
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    // Each side has one byte here, so 256 is stored as 0, which the ICO format reads as 256.
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(image.size()));
    // The image starts after the 6 byte header and the single 16 byte directory entry.
    Put32(out, 6 + 16);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::vector<std::uint8_t> Jpeg(int width, int height)
{
    return Encode(GUID_ContainerFormatJpeg, width, height);
}

std::vector<std::uint8_t> Png(int width, int height)
{
    return Encode(GUID_ContainerFormatPng, width, height);
}

} // namespace TestPictures
