// SPDX-License-Identifier: MIT
#include "wicpicture.h"

#include <windows.h>

#include <wincodec.h>

#include <utility>

namespace Win32Ui {

namespace {

// Releases a COM interface at the end of its scope.
template <typename Interface> class TComPtr {
public:
    TComPtr() = default;
    // A copy would hold the same pointer, and both destructors would then release the one
    // reference.
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    ~TComPtr()
    {
        if (p_)
            p_->Release();
    }
    // A creating call writes its new reference through this address, and the destructor gives it
    // back. Nothing held before is released here, so an object is filled once.
    Interface** Out() { return &p_; }
    Interface* operator->() const { return p_; }
    Interface* Get() const { return p_; }

private:
    Interface* p_ = nullptr;
};

// COM for the calling thread, as long as the scope lasts (a thread that has it already keeps it).
class TComScope {
public:
    TComScope()
        : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))
    {
    }
    ~TComScope()
    {
        // S_FALSE, for a thread already initialised in this mode, counts as success and needs its
        // CoUninitialize too. RPC_E_CHANGED_MODE is a failure that added nothing, so there is
        // nothing to undo.
        if (SUCCEEDED(result_))
            CoUninitialize();
    }

private:
    HRESULT result_;
};

// Returns the empty result itself, so that a failing step can note its reason and leave in one
// statement. A null reason is allowed.
std::optional<TDecodedPicture> Fail(std::string* reason, const char* why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<TDecodedPicture> DecodePicture(
    std::span<const std::uint8_t> bytes, const TDecodeOptions& options, std::string* reason)
{
    // Declared before the interface pointers and so destroyed after them: every Release below
    // still runs with COM initialised.
    const TComScope com;
    // The stream takes its size as a DWORD; a longer span would be cut by the cast below.
    if (bytes.empty() || bytes.size() > 0xffffffffu)
        return Fail(reason, "empty or too large");
    TComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
            IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
        return Fail(reason, "no imaging component");
    TComPtr<IWICStream> stream;
    // The stream reads the caller's bytes in place, without a copy. They have to stay valid until
    // CopyPixels at the end has run.
    if (FAILED(factory->CreateStream(stream.Out()))
        || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(bytes.data())),
            static_cast<DWORD>(bytes.size()))))
        return Fail(reason, "no stream");
    TComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())))
        return Fail(reason, "not a picture");
    // The kind is told from the content, not from a file name. WIC opens more formats, PNG for
    // example, and those are turned away here.
    GUID container {};
    if (FAILED(decoder->GetContainerFormat(&container)))
        return Fail(reason, "not a picture");
    const bool jpeg = IsEqualGUID(container, GUID_ContainerFormatJpeg);
    if (!jpeg && !IsEqualGUID(container, GUID_ContainerFormatBmp)
        && !IsEqualGUID(container, GUID_ContainerFormatIco))
        return Fail(reason, "neither JPEG, BMP nor ICO");
    TComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Out())))
        return Fail(reason, "no image");
    UINT width = 0;
    UINT height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
        return Fail(reason, "no size");
    // Multiplied in 64 bits, as 65536 x 65536 would wrap to 0 in 32. The limit is 67108864 pixels:
    // 8192 x 8192 just passes. It applies to the size before any scaling.
    if (std::uint64_t(width) * height > kMaxPicturePixels)
        return Fail(reason, "too many pixels");

    // Borrowed pointer to the last stage of the chain: frame, then scaler, then gray, each one
    // optional after the first. The owning pointers live to the end of the function, past the
    // copying.
    IWICBitmapSource* source = frame.Get();
    TComPtr<IWICBitmapScaler> scaler;
    const unsigned denominator = jpeg ? Components::JpegScaleDenominator(options.Scale) : 1;
    if (denominator > 1) {
        // Rounded up, so a side never becomes 0: at denominator 8, 101 gives 108 / 8 = 13 and 3
        // gives 10 / 8 = 1.
        width = (width + denominator - 1) / denominator;
        height = (height + denominator - 1) / denominator;
        if (FAILED(factory->CreateBitmapScaler(scaler.Out()))
            || FAILED(scaler->Initialize(source, width, height, WICBitmapInterpolationModeFant)))
            return Fail(reason, "cannot scale");
        source = scaler.Get();
    }
    TComPtr<IWICFormatConverter> gray;
    if (jpeg && options.Grayscale) {
        if (FAILED(factory->CreateFormatConverter(gray.Out()))
            || FAILED(gray->Initialize(source, GUID_WICPixelFormat8bppGray, WICBitmapDitherTypeNone, nullptr,
                0.0, WICBitmapPaletteTypeCustom)))
            return Fail(reason, "cannot convert to gray");
        source = gray.Get();
    }
    // This stage runs for every picture, gray ones too, so the buffer has one pixel layout
    // whatever the source held.
    TComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out()))
        || FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
            nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return Fail(reason, "cannot convert");

    TDecodedPicture picture;
    picture.Width = static_cast<int>(width);
    picture.Height = static_cast<int>(height);
    picture.Jpeg = jpeg;
    picture.Pixels.resize(std::size_t(width) * height);
    // Four bytes a pixel with no padding between rows, which matches the vector. At the pixel
    // limit the buffer is 268435456 bytes, still within a UINT.
    const UINT stride = width * 4;
    // WIC decodes on demand, so damage in the pixel data may first show here, after the header was
    // read well. The partly filled picture is then dropped.
    if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(picture.Pixels.size() * 4),
            reinterpret_cast<BYTE*>(picture.Pixels.data()))))
        return Fail(reason, "damaged picture");
    return picture;
}

} // namespace Win32Ui
