// SPDX-License-Identifier: MIT
#include "ejpegerror.h"
#include "fileerror.h"
#include "hostilepictures.h"
#include "testjpeg.h"
#include "tjpegimage.h"
#include "tpicture.h"
#include "trasterimage.h"

#include "tempdir.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Components {
namespace {

using ComponentsTest::TestPattern;
using ComponentsTest::WriteJpeg;
using ComponentsTest::WriteSolidBmp;
namespace fs = std::filesystem;

// Tests loading and decoding through TJPEGImage, which takes bytes and options, and through
// TPicture, which picks a graphic by file extension. The fixture writes generated pictures to a
// temporary directory; tests load them, often after damaging the bytes, and check size, format,
// colours and change reports. A rule that recurs is that a failed load throws and leaves the
// previous picture in place, so many tests load a small good file first and check its size
// afterwards. Errors fall into two kinds: bad picture data and files that cannot be read.
QByteArray Bytes(const fs::path& file)
{
    return QByteArray::fromStdString(TestSupport::ReadAll(file));
}

class PictureTest : public ::testing::Test {
protected:
    TestSupport::TTempDir dir;
    fs::path Jpeg(const char* name, int w, int h, bool progressive = false)
    {
        const fs::path file = dir.Path() / name;
        WriteJpeg(TestPattern(w, h), file, progressive);
        return file;
    }
};

struct TScaleCase {
    TJPEGScale Scale;
    int Width, Height;
};

class JpegScaleTest : public PictureTest, public ::testing::WithParamInterface<TScaleCase> { };

// The size is checked before Decode as well as after, because Width and Height must already follow
// the scale when nothing has been decoded with it. SourceWidth ignores the scale.
TEST_P(JpegScaleTest, ScaleSetsReportedAndDecodedSize)
{
    const fs::path file = Jpeg("p.jpg", 101, 61);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(Bytes(file));
    jpeg.SetScale(GetParam().Scale);
    EXPECT_EQ(jpeg.Width(), GetParam().Width);
    EXPECT_EQ(jpeg.Height(), GetParam().Height);
    const QImage image = jpeg.Decode();
    EXPECT_EQ(image.size(), QSize(GetParam().Width, GetParam().Height));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(jpeg.SourceWidth(), 101);
}

// Scaled sizes round up: 101 / 8 = 12.6 becomes 13 and 61 / 4 = 15.25 becomes 16.
INSTANTIATE_TEST_SUITE_P(Scales, JpegScaleTest,
    ::testing::Values(TScaleCase { TJPEGScale::jsFullSize, 101, 61 },
        TScaleCase { TJPEGScale::jsHalf, 51, 31 }, TScaleCase { TJPEGScale::jsQuarter, 26, 16 },
        TScaleCase { TJPEGScale::jsEighth, 13, 8 }));

// Output goes straight into 0xffRRGGBB words: a swapped channel order would show here.
TEST_F(PictureTest, DecodedColoursKeepTheirChannels)
{
    QImage source(64, 32, QImage::Format_RGB32);
    source.fill(qRgb(230, 20, 10));
    // The colour changes at row 16, a multiple of the JPEG block size, so no block mixes the two
    // colours and the sample points below stay close to their source values.
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(x, y, qRgb(10, 30, 220));
    const fs::path file = dir.Path() / "c.jpg";
    WriteJpeg(source, file, false, 95);
    // The two settings decode with different DCT and upsampling options, so each is checked.
    for (TJPEGPerformance performance : { TJPEGPerformance::jpBestQuality, TJPEGPerformance::jpBestSpeed }) {
        TJPEGImage jpeg;
        jpeg.SetPerformance(performance);
        jpeg.LoadFromBytes(Bytes(file));
        const QImage image = jpeg.Decode();
        for (QPoint at : { QPoint(5, 5), QPoint(50, 27) }) {
            const QColor want = source.pixelColor(at);
            const QColor got = image.pixelColor(at);
            // JPEG is lossy, so a small deviation is allowed; swapped red and blue would be off by
            // about 200.
            EXPECT_NEAR(got.red(), want.red(), 8) << at.x() << "," << at.y();
            EXPECT_NEAR(got.green(), want.green(), 8);
            EXPECT_NEAR(got.blue(), want.blue(), 8);
            EXPECT_EQ(got.alpha(), 255);
        }
    }
}

TEST_F(PictureTest, GrayscaleAndEightBitChangeTheFormat)
{
    const QByteArray data = Bytes(Jpeg("g.jpg", 80, 40));
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(data);
    jpeg.SetGrayscale(true);
    EXPECT_EQ(jpeg.Decode().format(), QImage::Format_Grayscale8);

    // Grayscale has to go off again, or the palette checked below would hold no colours.
    jpeg.SetGrayscale(false);
    jpeg.SetPixelFormat(TJPEGPixelFormat::jf8Bit);
    const QImage indexed = jpeg.Decode();
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    // The lower bound shows that the quantiser built a real palette; the upper one is what an
    // 8-bit index can address.
    EXPECT_GT(indexed.colorCount(), 16);
    EXPECT_LE(indexed.colorCount(), 256);
    const QColor corner = indexed.pixelColor(79, 39); // pattern: blue and red high there
    EXPECT_GT(corner.red(), 180);
    EXPECT_GT(corner.blue(), 180);

    // With both options on, the pixel format decides the image format and grayscale decides the
    // palette, whose entries must have equal channels.
    jpeg.SetGrayscale(true);
    const QImage grayIndexed = jpeg.Decode();
    ASSERT_EQ(grayIndexed.format(), QImage::Format_Indexed8);
    for (QRgb entry : grayIndexed.colorTable())
        EXPECT_TRUE(qRed(entry) == qGreen(entry) && qGreen(entry) == qBlue(entry));
}

TEST_F(PictureTest, ChangedOptionsReportOnceEachAndOnlyWhenDifferent)
{
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(Bytes(Jpeg("o.jpg", 32, 32)));
    int changes = 0;
    // Registered after the load, so the count holds just what the setters report.
    jpeg.SetOnChange([&] { ++changes; });
    // Both values are the defaults, so nothing may be reported.
    jpeg.SetScale(TJPEGScale::jsFullSize);
    jpeg.SetGrayscale(false);
    EXPECT_EQ(changes, 0);
    jpeg.SetScale(TJPEGScale::jsHalf);
    jpeg.SetGrayscale(true);
    jpeg.SetPerformance(TJPEGPerformance::jpBestSpeed);
    jpeg.SetPixelFormat(TJPEGPixelFormat::jf8Bit);
    jpeg.SetProgressiveDisplay(true);
    EXPECT_EQ(changes, 5);
}

TEST_F(PictureTest, ProgressiveDisplayReportsEveryPassAndEndsWithTheFullPicture)
{
    const QByteArray data = Bytes(Jpeg("prog.jpg", 120, 90, true));
    TJPEGImage plain;
    plain.LoadFromBytes(data);
    ASSERT_TRUE(plain.Progressive());
    // Decoded in one go, without passes, to compare with the buffered result.
    const QImage reference = plain.Decode();

    TJPEGImage jpeg;
    jpeg.LoadFromBytes(data);
    jpeg.SetProgressiveDisplay(true);
    // Changing the scale and back leaves the options as they were but discards the picture decoded
    // at load. Without this, Decode could return that picture and report no passes.
    jpeg.SetScale(TJPEGScale::jsHalf);
    jpeg.SetScale(TJPEGScale::jsFullSize); // dropped: the next decode is buffered
    std::vector<QImage> passes;
    // Image is called from inside the running Decode and must return the picture of the pass just
    // finished. The callback is set after the setters so that their reports are not collected as
    // passes.
    jpeg.SetOnChange([&] { passes.push_back(jpeg.Image()); });
    const QImage final = jpeg.Decode();
    ASSERT_GT(passes.size(), 2u); // libjpeg's simple progression has 10 scans
    EXPECT_EQ(passes.back(), final);
    // The first pass has just part of the coefficients, so it must differ from the end result. If
    // it did not, the passes would show no progress.
    EXPECT_NE(passes.front(), final);
    EXPECT_EQ(final, reference);
}

struct TBrokenCase {
    const char* Name;
    int Keep; // bytes of a valid file kept; -1 replaces the header
};

class BrokenJpegTest : public PictureTest, public ::testing::WithParamInterface<TBrokenCase> { };

// Baseline and progressive files are both damaged, since libjpeg decodes them by different paths.
// LoadFromBytes itself must throw, so truncated data is found at load time and not at a later
// Decode. TPicture reports the same failure as EInvalidGraphic and keeps the 7 x 5 bitmap.
TEST_P(BrokenJpegTest, IsAnInvalidGraphicAndLeavesThePictureAsItWas)
{
    for (bool progressive : { false, true }) {
        QByteArray data = Bytes(Jpeg("whole.jpg", 200, 120, progressive));
        // A negative Keep overwrites the start marker, a value below 100 keeps that many bytes,
        // and 100 or more means half the file, whatever its size.
        if (GetParam().Keep < 0)
            data.replace(0, 4, "GIF8");
        else
            data.truncate(GetParam().Keep < 100 ? GetParam().Keep : data.size() / 2);
        const fs::path broken = dir.Write("broken.jpg", data.toStdString());
        EXPECT_THROW(TJPEGImage().LoadFromBytes(data), EJPEGError);

        TPicture picture;
        WriteSolidBmp(dir.Path() / "ok.bmp", 7, 5, qRgb(1, 2, 3));
        picture.LoadFromFile(dir.Path() / "ok.bmp");
        EXPECT_THROW(picture.LoadFromFile(broken), EInvalidGraphic);
        EXPECT_EQ(picture.Width(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenJpegTest,
    ::testing::Values(TBrokenCase { "Empty", 0 }, TBrokenCase { "HeaderOnly", 20 },
        TBrokenCase { "TruncatedHalfway", 100 }, TBrokenCase { "NotAJpeg", -1 }),
    [](const auto& info) { return std::string(info.param.Name); });

// A few hundred bytes must not make the decoder allocate gigabytes.
TEST_F(PictureTest, HugeDeclaredSizeIsRefusedBeforeAllocating)
{
    QByteArray data = Bytes(Jpeg("small.jpg", 16, 16));
    // FF C0 marks the baseline frame header. Two length bytes and one precision byte follow the
    // marker, so height is at offsets 5 and 6 and width at 7 and 8. Odd offsets get EA and even
    // ones 60, giving 0xEA60 = 60000 for both.
    const qsizetype sof = data.indexOf("\xff\xc0");
    // A missing marker would give -1, and the loop would then overwrite unrelated bytes.
    ASSERT_GT(sof, 0);
    for (int i = 5; i <= 8; ++i) // height and width, 60000 each
        data[sof + i] = static_cast<char>(i % 2 ? 0xEA : 0x60);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(Bytes(Jpeg("ok.jpg", 8, 8)));
    EXPECT_THROW(jpeg.LoadFromBytes(data), EJPEGError);
    // The refused load must not have replaced the 8 x 8 picture.
    EXPECT_EQ(jpeg.Width(), 8);
}

struct THostileCase {
    const char* Name;
    // A function instead of the data itself, so a sample is built when its case runs and not when
    // the table is set up.
    std::string (*Bytes)();
    TJPEGScale Scale;
    bool Grayscale;
    bool ProgressiveDisplay;
    const char* Refusal; // part of the message; nullptr when the file decodes
};

class HostileJpegTest : public PictureTest, public ::testing::WithParamInterface<THostileCase> { };

// Small files that once cost gigabytes or minutes: each is refused early, with a reason,
// and the graphic keeps what it held.
TEST_P(HostileJpegTest, IsRefusedBeforeItCostsMemoryOrTime)
{
    const THostileCase& c = GetParam();
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(Bytes(Jpeg("ok.jpg", 8, 8)));
    // The options go in before the load because the checks depend on them: scale and grayscale
    // change the output size, and progressive display changes the cost of a scan.
    jpeg.SetScale(c.Scale);
    jpeg.SetGrayscale(c.Grayscale);
    jpeg.SetProgressiveDisplay(c.ProgressiveDisplay);
    const QByteArray data = QByteArray::fromStdString(c.Bytes());
    if (c.Refusal == nullptr) {
        EXPECT_NO_THROW(jpeg.LoadFromBytes(data));
        // Wider than the 8-pixel picture loaded before, so the new file really took its place.
        EXPECT_GT(jpeg.Width(), 8);
        return;
    }
    // A plain EXPECT_THROW would accept any EJPEGError; the message shows which limit refused the
    // file.
    try {
        jpeg.LoadFromBytes(data);
        FAIL() << "decoded";
    } catch (const EJPEGError& error) {
        EXPECT_NE(std::string(error.what()).find(c.Refusal), std::string::npos) << error.what();
    }
    // SourceWidth is used because Width follows the scale: at an eighth, the 8-pixel picture would
    // report 1.
    EXPECT_EQ(jpeg.SourceWidth(), 8);
}

// Two scan limits are told apart by message. The one that depends on picture size stops the large
// pictures, while 256 x 256 gets past it and meets the fixed one. The fixed limit is inclusive:
// 500 scans load and 501 do not.
INSTANTIATE_TEST_SUITE_P(Cases, HostileJpegTest,
    ::testing::Values(
        // The progressive decoder's coefficient buffer for 65,500 x 65,500 is 8 GB.
        THostileCase { "DeclaresHugeSize", [] { return SampleHost::JpegDeclaringSize(65500, 65500); },
            TJPEGScale::jsFullSize, false, false, "too large" },
        // An eighth in grey passes the output check (64 MB); libjpeg's own limit stops it.
        THostileCase { "DeclaresHugeSizeShownSmall",
            [] { return SampleHost::JpegDeclaringSize(65500, 65500); }, TJPEGScale::jsEighth, true, false,
            "too large" },
        // 20,000 short scans: each makes the decoder visit every block again.
        THostileCase { "ManyScansOfALargePicture",
            [] { return SampleHost::JpegWithScans(2048, 2048, 20000); }, TJPEGScale::jsFullSize, false, false,
            "more scans than a picture of this size needs" },
        // Shown pass by pass, every scan is also a full picture to convert.
        THostileCase { "ManyScansOfALargePictureShownPassByPass",
            [] { return SampleHost::JpegWithScans(1536, 1536, 20000); }, TJPEGScale::jsFullSize, false, true,
            "more scans than a picture of this size needs" },
        THostileCase { "TwentyThousandScansShownPassByPass",
            [] { return SampleHost::JpegWithScans(256, 256, 20000); }, TJPEGScale::jsFullSize, false, true,
            "more than 500 scans" },
        THostileCase { "FiveHundredScansStillDecode", [] { return SampleHost::JpegWithScans(64, 64, 500); },
            TJPEGScale::jsFullSize, false, false, nullptr },
        THostileCase { "FiveHundredAndOneDoNot", [] { return SampleHost::JpegWithScans(64, 64, 501); },
            TJPEGScale::jsFullSize, false, false, "more than 500 scans" }),
    [](const auto& info) { return std::string(info.param.Name); });

// The same TPicture is used throughout, so each load also has to replace a graphic of another
// kind: JpegGraphic is null once the bitmap is in. The bitmap goes through the QString overload,
// the others through the path one.
TEST_F(PictureTest, ExtensionChoosesTheFormatIgnoringCase)
{
    TPicture picture;
    const fs::path upper = Jpeg("UPPER.JPEG", 30, 20);
    picture.LoadFromFile(upper);
    ASSERT_NE(picture.JpegGraphic(), nullptr);
    EXPECT_EQ(picture.Width(), 30);

    WriteSolidBmp(dir.Path() / "b.Bmp", 12, 9, qRgb(9, 8, 7));
    picture.LoadFromFile(QString::fromStdString((dir.Path() / "b.Bmp").string()));
    EXPECT_EQ(picture.JpegGraphic(), nullptr);
    EXPECT_EQ(picture.Height(), 9);

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 255));
    ASSERT_TRUE(icon.save(QString::fromStdString((dir.Path() / "i.ico").string()), "ICO"));
    picture.LoadFromFile(dir.Path() / "i.ico");
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Graphic()->Image().pixel(3, 3), qRgba(0, 0, 255, 255));
}

// The bytes are a valid JPEG, so every refusal here comes from the extension. That includes .png,
// which Qt itself could decode, and a name with no extension at all.
TEST_F(PictureTest, UnknownExtensionsAndMetafilesAreInvalidGraphics)
{
    // A JPEG's bytes do not help a file whose extension claims no decodable format.
    const QByteArray jpeg = Bytes(Jpeg("x.jpg", 8, 8));
    TPicture picture;
    for (const char* name : { "notes.txt", "pic.wmf", "pic.EMF", "noextension", "pic.png" }) {
        const fs::path file = dir.Write(name, jpeg.toStdString());
        EXPECT_THROW(picture.LoadFromFile(file), EInvalidGraphic) << name;
        EXPECT_TRUE(picture.Empty());
    }
    // Data of another format under a claimed extension is not sniffed either.
    const fs::path disguised = dir.Write("jpeg.bmp", jpeg.toStdString());
    // The .bmp extension selects the bitmap reader, which then fails on JPEG data.
    EXPECT_THROW(picture.LoadFromFile(disguised), EInvalidGraphic);
}

// Callers need to tell a file that could not be read from one that holds no picture, so the two
// must not share an exception type. Neither failure may touch the 4 x 4 bitmap loaded first.
TEST_F(PictureTest, UnreadableFilesAreFileErrorsNotInvalidGraphics)
{
    TPicture picture;
    WriteSolidBmp(dir.Path() / "ok.bmp", 4, 4, qRgb(0, 0, 0));
    picture.LoadFromFile(dir.Path() / "ok.bmp");

    EXPECT_THROW(picture.LoadFromFile(dir.Path() / "missing.jpg"), Platform::EFileError);
    // Opens, but every read fails (EIO): the case root cannot make with permissions.
    fs::create_symlink("/proc/self/mem", dir.Path() / "unreadable.bmp");
    try {
        picture.LoadFromFile(dir.Path() / "unreadable.bmp");
        FAIL() << "no error";
    } catch (const Platform::EFileError& error) {
        // The message has to name the file, so the error can be understood without its context.
        EXPECT_NE(std::string(error.what()).find("unreadable.bmp"), std::string::npos);
    } catch (const EInvalidGraphic&) {
        FAIL() << "a read failure must not pass for bad picture data";
    }
    EXPECT_EQ(picture.Width(), 4);
}

TEST_F(PictureTest, AssignCopiesAndEveryChangeIsReported)
{
    TPicture source;
    TPicture target;
    int changes = 0;
    // Connected to target alone, so loading source does not count.
    QObject::connect(&target, &TPicture::Changed, [&](TPicture* sender) {
        EXPECT_EQ(sender, &target);
        ++changes;
    });
    source.LoadFromFile(Jpeg("a.jpg", 40, 30));

    target.Assign(source);
    EXPECT_EQ(target.Width(), 40);
    ASSERT_NE(target.JpegGraphic(), nullptr);
    // Assign makes a separate graphic. If the two pictures shared one, the scale set next would
    // also halve the source.
    EXPECT_NE(target.JpegGraphic(), source.JpegGraphic());
    // The setting is changed on the graphic, behind the picture's back, and the picture must still
    // emit Changed.
    target.JpegGraphic()->SetScale(TJPEGScale::jsHalf); // a setting of the graphic
    EXPECT_EQ(target.Width(), 20);
    EXPECT_EQ(source.Width(), 40);

    target.Assign(TPicture());
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(target.Width(), 0);
    EXPECT_EQ(target.Height(), 0);
    target.LoadFromFile(Jpeg("b.jpg", 10, 10));
    target.Clear();
    // One report each for the first Assign, the scale, the empty Assign, the load and Clear.
    EXPECT_EQ(changes, 5);
}

} // namespace
} // namespace Components
