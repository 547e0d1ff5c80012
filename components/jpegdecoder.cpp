// SPDX-License-Identifier: MIT
#include "jpegdecoder.h"

#include "ejpegerror.h"
#include "jpegerrors.h"
#include "process.h"

#include <QImageReader>
#include <QList>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace Components::JpegDecoder {
namespace {

// A real picture has a few dozen scans at most (libjpeg's standard progression writes ten);
// a file with more is built to keep the decoder busy: every scan, however short, makes it
// visit every block of the picture again.
constexpr int kMaxScans = 500;
// The same attack within fewer scans of a larger picture: the coefficients all scans may
// cover, counted block by block (about a second of decoding). libjpeg's standard
// progression of the largest picture the picture limit lets through (33.5 million pixels,
// full-resolution colour) covers about 0.24 billion.
constexpr std::uint64_t kMaxCoefficientVisits = std::uint64_t(1) << 30;
// Shown pass by pass (buffered-image mode), every scan also turns the whole picture into
// pixels, which costs several times a scan's decoding: the coefficients of all output
// passes. The standard progression of that largest picture makes ten passes over 100
// million coefficients, just within.
constexpr std::uint64_t kMaxOutputVisits = std::uint64_t(1) << 30;

// The picture limit of Qt's own image readers (BMP and ICO go through those), in bytes;
// 0 for none.
qsizetype PictureLimit()
{
    return qsizetype(QImageReader::allocationLimit()) * 1024 * 1024;
}

// What libjpeg may allocate for one picture. A progressive file needs its coefficients
// for the whole picture (2 bytes a sample: up to 6 bytes a pixel against the output's 4),
// whatever the output scale, so twice the picture limit; 0 (no limit) when Qt has none.
long DecoderMemoryLimit()
{
    const qsizetype limit = PictureLimit();
    return limit > 0 ? static_cast<long>(2 * limit) : 0;
}

qsizetype ImageBytes(int width, int height, QImage::Format format)
{
    const qsizetype bytesPerPixel = format == QImage::Format_RGB32 ? 4 : 1;
    const qsizetype bytesPerLine = (qsizetype(width) * bytesPerPixel + 3) & ~qsizetype(3);
    return bytesPerLine * height;
}

// Warnings are not printed. Premature end of data is one for libjpeg (it pads the picture
// with grey), but a truncated file is a broken picture here.
extern "C" void EmitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel < 0) {
        cinfo->err->num_warnings++;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF)
            (*cinfo->err->error_exit)(cinfo);
    }
}

// libjpeg's progress monitor, called between rows of its work, with what it knows of the
// scans read so far.
struct TScanGuard {
    jpeg_progress_mgr Pub; // first: libjpeg hands back a pointer to it
    int CountedScan = 0;
    std::uint64_t CoefficientVisits = 0;
};

// Stops the decoding of a file with more scans than kMaxScans, or whose scans cover more
// than kMaxCoefficientVisits. The jump leaves through the same setjmp as a libjpeg error.
extern "C" void GuardScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans)
        Jpeg::Fail(cinfo, "more than 500 scans");
    static_assert(kMaxScans == 500, "the message names the limit");
    auto* guard = reinterpret_cast<TScanGuard*>(cinfo->progress);
    if (dinfo->input_scan_number == guard->CountedScan || dinfo->comps_in_scan <= 0)
        return;
    guard->CountedScan = dinfo->input_scan_number;
    std::uint64_t blocks = 0;
    for (int i = 0; i < dinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* component = dinfo->cur_comp_info[i];
        if (component != nullptr)
            blocks += std::uint64_t(component->width_in_blocks) * component->height_in_blocks;
    }
    const int band = dinfo->Se >= dinfo->Ss ? dinfo->Se - dinfo->Ss + 1 : 1;
    guard->CoefficientVisits += blocks * static_cast<std::uint64_t>(band);
    if (guard->CoefficientVisits > kMaxCoefficientVisits)
        Jpeg::Fail(cinfo, "more scans than a picture of this size needs");
}

// Owns one decompressor; destroyed on every path, whatever state libjpeg is in.
class TDecompressor final {
public:
    explicit TDecompressor(const QByteArray& data)
        : data_(data)
    {
        Jpeg::Install(reinterpret_cast<j_common_ptr>(&cinfo_), err_);
        err_.Pub.emit_message = EmitMessage;
        // Only creation here: a constructor that throws later would skip the destructor.
        Run([this] {
            jpeg_create_decompress(&cinfo_);
            created_ = true;
        });
        // Both limits hold from the first byte read: libjpeg allocates a progressive
        // file's coefficient buffer for the whole picture in jpeg_start_decompress and
        // reads every scan of it there.
        cinfo_.mem->max_memory_to_use = DecoderMemoryLimit();
        guard_.Pub.progress_monitor = GuardScans;
        cinfo_.progress = &guard_.Pub;
    }
    ~TDecompressor()
    {
        if (created_)
            jpeg_destroy_decompress(&cinfo_);
    }
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;

    jpeg_decompress_struct& Info() { return cinfo_; }

    // In buffered-image mode every output pass turns all coefficients of the picture into
    // pixels once more, one pass a scan. Throws EJPEGError past kMaxOutputVisits.
    void ChargeOutputPass()
    {
        std::uint64_t blocks = 0;
        for (int i = 0; i < cinfo_.num_components; ++i)
            blocks
                += std::uint64_t(cinfo_.comp_info[i].width_in_blocks) * cinfo_.comp_info[i].height_in_blocks;
        outputVisits_ += blocks * DCTSIZE2;
        if (outputVisits_ > kMaxOutputVisits)
            throw EJPEGError("JPEG error: more scans than a picture of this size needs");
    }

    // Inside Run only.
    void UseSource()
    {
        jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(data_.constData()),
            static_cast<unsigned long>(data_.size()));
    }

    // Runs libjpeg calls; a libjpeg error becomes EJPEGError once back in C++ frames.
    template <class F> void Run(F&& calls)
    {
        if (!Jpeg::Guarded(err_, calls))
            throw EJPEGError(std::string("JPEG error: ") + err_.Message);
    }

private:
    QByteArray data_; // libjpeg reads from it; kept alive and unchanged here
    jpeg_decompress_struct cinfo_ {};
    Jpeg::TErrorManager err_ {};
    TScanGuard guard_ {};
    std::uint64_t outputVisits_ = 0;
    bool created_ = false;
};

void ApplyOptions(jpeg_decompress_struct& cinfo, const TDecodeOptions& options)
{
    cinfo.scale_num = 1;
    cinfo.scale_denom = options.ScaleDenominator;
    cinfo.dct_method = options.Fast ? JDCT_IFAST : JDCT_ISLOW;
    cinfo.do_fancy_upsampling = options.Fast ? FALSE : TRUE;
    if (options.Quantize) {
        cinfo.out_color_space = options.Grayscale ? JCS_GRAYSCALE : JCS_RGB;
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 256;
    } else if (options.Grayscale) {
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else {
        // Written straight into QImage::Format_RGB32 (0xffRRGGBB words).
        cinfo.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    cinfo.buffered_image = options.Buffered && jpeg_has_multiple_scans(&cinfo) ? TRUE : FALSE;
    if (cinfo.buffered_image && options.Quantize) {
        cinfo.enable_1pass_quant = TRUE;
        cinfo.enable_2pass_quant = TRUE;
    }
}

QImage::Format OutputFormat(const TDecodeOptions& options)
{
    if (options.Quantize)
        return QImage::Format_Indexed8;
    return options.Grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
}

// The size the header declares, checked before libjpeg allocates anything for the picture
// (after jpeg_calc_output_dimensions): a file of a few hundred bytes may declare
// 65,535 x 65,535.
void CheckDeclaredSize(const jpeg_decompress_struct& cinfo, const TDecodeOptions& options)
{
    const qsizetype limit = PictureLimit();
    if (limit > 0
        && ImageBytes(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
               OutputFormat(options))
            > limit)
        throw EJPEGError("JPEG error: picture too large");
}

// The output image. Large ones get a buffer the kernel may back with huge pages: faulting
// in tens of megabytes page by page costs about as much as a third of the decoding.
// The size is capped like Qt's own image readers (BMP and ICO go through those), so a
// small file declaring a huge picture cannot make us allocate gigabytes.
QImage AllocateImage(int width, int height, QImage::Format format)
{
    const qsizetype bytesPerLine = ImageBytes(width, 1, format);
    const qsizetype size = ImageBytes(width, height, format);
    const qsizetype limit = PictureLimit();
    if (limit > 0 && size > limit)
        throw EJPEGError("JPEG error: picture too large");
    constexpr qsizetype kHugePage = 2 * 1024 * 1024;
    if (size >= 4 * kHugePage) {
        if (void* buffer = Platform::AllocateLargeBuffer(static_cast<std::size_t>(size))) {
            QImage image(
                static_cast<uchar*>(buffer), width, height, bytesPerLine, format,
                [](void* data) { Platform::FreeLargeBuffer(data); }, buffer);
            if (!image.isNull())
                return image;
            Platform::FreeLargeBuffer(buffer);
        }
    }
    return QImage(width, height, format);
}

void ReadRows(TDecompressor& dec, QImage& image)
{
    // bits() once per pass: it detaches the image if a partial copy was handed out.
    unsigned char* base = image.bits();
    const qsizetype stride = image.bytesPerLine();
    jpeg_decompress_struct& cinfo = dec.Info();
    dec.Run([&] {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[8];
            JDIMENSION count = 0;
            while (count < 8 && cinfo.output_scanline + count < cinfo.output_height) {
                rows[count] = base + (cinfo.output_scanline + count) * stride;
                ++count;
            }
            jpeg_read_scanlines(&cinfo, rows, count);
        }
    });
}

void TakePalette(jpeg_decompress_struct& cinfo, QImage& image)
{
    if (!cinfo.quantize_colors || cinfo.colormap == nullptr)
        return;
    QList<QRgb> table;
    table.reserve(cinfo.actual_number_of_colors);
    for (int i = 0; i < cinfo.actual_number_of_colors; ++i) {
        if (cinfo.out_color_components == 1) {
            const int g = cinfo.colormap[0][i];
            table.append(qRgb(g, g, g));
        } else {
            table.append(qRgb(cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i]));
        }
    }
    image.setColorTable(table);
}

// Reads the header and works out the output size under options; throws EJPEGError for a
// broken header or a declared size past the limits.
void ReadHeaderOf(TDecompressor& dec, const TDecodeOptions& options)
{
    jpeg_decompress_struct& cinfo = dec.Info();
    dec.Run([&] {
        dec.UseSource();
        jpeg_read_header(&cinfo, TRUE);
        ApplyOptions(cinfo, options);
        jpeg_calc_output_dimensions(&cinfo);
    });
    CheckDeclaredSize(cinfo, options);
}

} // namespace

THeader ReadHeader(const QByteArray& data, const TDecodeOptions& options)
{
    TDecompressor dec(data);
    jpeg_decompress_struct& cinfo = dec.Info();
    THeader header;
    ReadHeaderOf(dec, options);
    header.Width = static_cast<int>(cinfo.image_width);
    header.Height = static_cast<int>(cinfo.image_height);
    header.OutputWidth = static_cast<int>(cinfo.output_width);
    header.OutputHeight = static_cast<int>(cinfo.output_height);
    header.Progressive = jpeg_has_multiple_scans(&cinfo);
    return header;
}

QImage Decode(
    const QByteArray& data, const TDecodeOptions& options, const std::function<void(const QImage&)>& onPass)
{
    TDecompressor dec(data);
    jpeg_decompress_struct& cinfo = dec.Info();
    ReadHeaderOf(dec, options);
    dec.Run([&] { jpeg_start_decompress(&cinfo); });
    QImage image = AllocateImage(
        static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), OutputFormat(options));
    if (image.isNull())
        throw EJPEGError("JPEG error: picture too large");
    if (!cinfo.buffered_image) {
        ReadRows(dec, image);
        TakePalette(cinfo, image);
        dec.Run([&] { jpeg_finish_decompress(&cinfo); });
        return image;
    }
    // Each output pass shows every scan that has arrived; the last one all of them.
    image.fill(0);
    bool done = false;
    while (!done) {
        dec.ChargeOutputPass();
        dec.Run([&] { jpeg_start_output(&cinfo, cinfo.input_scan_number); });
        ReadRows(dec, image);
        dec.Run([&] { jpeg_finish_output(&cinfo); });
        TakePalette(cinfo, image);
        done = jpeg_input_complete(&cinfo);
        if (onPass)
            onPass(image);
    }
    dec.Run([&] { jpeg_finish_decompress(&cinfo); });
    return image;
}

} // namespace Components::JpegDecoder
