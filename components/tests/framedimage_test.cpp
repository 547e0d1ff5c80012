// SPDX-License-Identifier: MIT
#include "fileerror.h"
#include "testjpeg.h"
#include "tframedimage.h"
#include "tjpegimage.h"
#include "tpicture.h"

#include "tempdir.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace Components {
namespace {

namespace fs = std::filesystem;
using ComponentsTest::WriteSolidBmp;

// Draws a TFramedImage on a coloured page and checks which pixels it paints, when it paints, and
// how it treats the files it is given. Tests set properties or load a bitmap, call Render, then
// compare rectangles and single pixels. The colours all differ, so a pixel tells whether page,
// surround, bevel, picture or check colour was drawn there. Order matters: some setters draw into
// the layer at once, while others, like Invalidate, leave a full repaint for the next Render.
// CaptionTest compares the layer itself, and ProgressiveDisplayTest counts Paint calls.
const QColor kPage(10, 200, 30);
const QColor kFace(200, 190, 180);
const QColor kLight(250, 250, 250);
const QColor kDark(100, 100, 100);
const QColor kPicture(50, 60, 200);
const QColor kRed(255, 0, 0);

// A tab page with a known background and palette holding a view at the place and size the
// main window gives its preview views.
class FramedImageTest : public ::testing::Test {
protected:
    // The palette is set on the page and not on the view, because the view takes its own colour
    // from its parent. The 220 x 220 view at (24, 71) leaves page visible on every side: in view
    // coordinates the page runs from (-24, -71) to (276, 249), which is where the outer limits in
    // the region checks come from.
    void SetUp() override
    {
        QPalette palette;
        palette.setColor(QPalette::Window, kPage);
        palette.setColor(QPalette::Button, kFace);
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Dark, kDark);
        palette.setColor(QPalette::WindowText, Qt::black);
        page.setPalette(palette);
        page.setAutoFillBackground(true);
        page.resize(300, 320);
        view = new TFramedImage(&page);
        view->setGeometry(24, 71, 220, 220);
    }

    // A name used twice overwrites the earlier file in the temporary directory; the reload test
    // depends on that.
    fs::path Bmp(const char* name, int w, int h, const QColor& colour = kPicture)
    {
        const fs::path file = dir.Path() / name;
        WriteSolidBmp(file, w, h, colour.rgb());
        return file;
    }
    static QString Name(const fs::path& file) { return QString::fromStdString(file.string()); }

    // The page as the screen would show it; pixels addressed in the view's coordinates.
    QImage Render()
    {
        // RGB32 has no alpha, so a rendered pixel compares equal to the opaque colour constants.
        QImage image(page.size(), QImage::Format_RGB32);
        page.render(&image);
        return image;
    }
    QColor At(const QImage& image, int x, int y) const
    {
        // Negative coordinates, or ones past the view's size, are valid as long as they stay on
        // the page; that is how tests check that the view paints nothing outside itself.
        return image.pixelColor(view->x() + x, view->y() + y);
    }
    // Every pixel of a rectangle (view coordinates) has the colour; reports the first miss.
    void ExpectRegion(const QImage& image, TRect r, const QColor& colour, const char* what)
    {
        // Right and Bottom are exclusive: { 0, 0, 200, 150 } covers x 0 to 199 and y 0 to 149.
        // Neighbouring regions can therefore share an edge value without overlapping.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(image, x, y) != colour) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                                  << At(image, x, y).name().toStdString() << ", not "
                                  << colour.name().toStdString();
                    return;
                }
    }

    TestSupport::TTempDir dir;
    QWidget page;
    // Owned by page through Qt's parent-child relation, so the fixture must not delete it.
    TFramedImage* view = nullptr;
};

// The fresh view has no parent, so its values come from the class alone. The colour is checked on
// the fixture's view because that one has a parent with a known button colour.
TEST_F(FramedImageTest, StartsWithTheDesignedValues)
{
    TFramedImage fresh;
    EXPECT_EQ(fresh.size(), QSize(105, 105));
    EXPECT_EQ(fresh.BevelWidth(), 1);
    EXPECT_FALSE(fresh.ShowFrame3D() || fresh.StretchRatio() || fresh.CenterView() || fresh.ShowEmptyLabel()
        || fresh.Checked() || fresh.JPEGGrayscale() || fresh.JPEGSmoothing()
        || fresh.JPEGProgressiveEncoding() || fresh.JPEGProgressiveDisplay());
    EXPECT_EQ(fresh.JPEGPixelFormat(), TJPEGPixelFormat::jf24Bit);
    EXPECT_EQ(fresh.JPEGScale(), TJPEGScale::jsFullSize);
    EXPECT_EQ(fresh.JPEGPerformance(), TJPEGPerformance::jpBestQuality);
    EXPECT_EQ(fresh.JPEGCompressionQuality(), 0);
    EXPECT_EQ(fresh.CheckColor(), kRed);
    EXPECT_EQ(fresh.EmptyLabel(), "Empty");
    EXPECT_TRUE(fresh.Caption().isEmpty() && fresh.ImageName().isEmpty());
    EXPECT_TRUE(fresh.Picture().Empty());
    EXPECT_EQ(view->Color(), kFace); // follows the parent
}

// With no frame, stretching or centring, a 200 x 150 picture leaves a band 20 wide on the right
// and one 70 high below. The bottom band spans the full width, so the three regions together cover
// all 220 x 220 pixels, corner included.
TEST_F(FramedImageTest, MainWindowConfigurationDrawsAtOriginAndFillsTheRest)
{
    view->Picture().LoadFromFile(Bmp("p.bmp", 200, 150));
    view->Invalidate();
    const QImage image = Render();
    ExpectRegion(image, { 0, 0, 200, 150 }, kPicture, "picture");
    ExpectRegion(image, { 200, 0, 220, 150 }, kFace, "right band");
    ExpectRegion(image, { 0, 150, 220, 220 }, kFace, "bottom band");
    ExpectRegion(image, { -24, -71, 0, 249 }, kPage, "left of the view");
    ExpectRegion(image, { 0, 220, 220, 249 }, kPage, "below the view");
}

// Without StretchRatio the picture keeps its natural size: its top left 220 x 220 pixels show, and
// the other 80 columns and rows must not spill onto the page.
TEST_F(FramedImageTest, LargerPictureIsCutAtTheControlEdges)
{
    view->Picture().LoadFromFile(Bmp("big.bmp", 300, 300));
    view->Invalidate();
    const QImage image = Render();
    ExpectRegion(image, { 0, 0, 220, 220 }, kPicture, "picture");
    ExpectRegion(image, { 220, 0, 276, 249 }, kPage, "right of the view");
    ExpectRegion(image, { 0, 220, 220, 249 }, kPage, "below the view");
}

TEST_F(FramedImageTest, EmptiedPictureDrawsNothingAndThePageShows)
{
    view->Picture().LoadFromFile(Bmp("p.bmp", 200, 150));
    view->Invalidate();
    // Draws the picture first, so that the check below would catch old pixels left in the layer.
    Render();
    // An empty picture gets no surround either, so the expected colour is the page's and not the
    // view's face colour.
    view->Picture().Assign(TPicture());
    view->Invalidate();
    ExpectRegion(Render(), { 0, 0, 220, 220 }, kPage, "emptied view");
}

// Ring k covers k to 219 - k on both axes, so a bevel of 2 gives rings 0 to 219 and 1 to 218. The
// highlight takes the top row and left column but stops one pixel short: (218, 0) is light, while
// (219, 0) and (0, 219) belong to the shadow. Pixels (2, 2) and (217, 217) are the first ones
// inside both rings and show the page, as there is no picture.
TEST_F(FramedImageTest, FrameRingsHaveHighlightTopLeftAndShadowCorners)
{
    view->SetShowFrame3D(true);
    view->SetBevelWidth(2);
    const QImage image = Render();
    struct {
        int X, Y;
        QColor Colour;
    } const pixels[] = {
        { 0, 0, kLight },
        { 218, 0, kLight },
        { 219, 0, kDark },
        { 0, 218, kLight },
        { 0, 219, kDark },
        { 219, 219, kDark },
        { 219, 100, kDark },
        { 100, 219, kDark },
        { 1, 1, kLight },
        { 217, 1, kLight },
        { 218, 1, kDark },
        { 1, 217, kLight },
        { 1, 218, kDark },
        { 218, 218, kDark },
        { 2, 2, kPage },
        { 217, 217, kPage },
    };
    for (const auto& p : pixels)
        EXPECT_EQ(At(image, p.X, p.Y), p.Colour) << p.X << ", " << p.Y;
}

// A bevel of 0 must make the frame vanish completely: the expected regions are those of the
// unframed view, with the picture still at (0, 0).
TEST_F(FramedImageTest, FrameWithZeroBevelDrawsNoRingAndKeepsNoMargin)
{
    view->SetShowFrame3D(true);
    view->SetBevelWidth(0);
    view->Picture().LoadFromFile(Bmp("p.bmp", 200, 150));
    view->Invalidate();
    const QImage image = Render();
    ExpectRegion(image, { 0, 0, 200, 150 }, kPicture, "picture");
    ExpectRegion(image, { 200, 0, 220, 150 }, kFace, "right band");
    ExpectRegion(image, { 0, 150, 220, 220 }, kFace, "bottom band");
}

TEST_F(FramedImageTest, StretchedCentredPictureInsideTheFrame)
{
    view->SetShowFrame3D(true);
    view->SetBevelWidth(2);
    view->SetStretchRatio(true);
    view->SetCenterView(true);
    // No Invalidate follows this load, because the changed frame setting has already requested a
    // full repaint that is still pending. The height comes from 330 * 216 / 440 = 162, which
    // leaves 54 spare rows: 27 above and 27 below, so the picture spans rows 29 to 190.
    view->Picture().LoadFromFile(Bmp("wide.bmp", 440, 330));
    const QImage image = Render();
    // Area (2, 2, 218, 218): FitRect gives 216 x 162, moved by the bevel, then centred.
    ExpectRegion(image, { 2, 29, 218, 191 }, kPicture, "picture");
    ExpectRegion(image, { 2, 2, 218, 29 }, kFace, "top band");
    ExpectRegion(image, { 2, 191, 218, 218 }, kFace, "bottom band");
    EXPECT_EQ(At(image, 0, 0), kLight);
}

// SetChecked draws straight into the layer, and with no picture the surround is the whole control.
// The next Render shows that layer, while a full repaint of a view without a picture clears it, so
// the red disappears.
TEST_F(FramedImageTest, CheckedWithoutPictureFillsAtOnceUntilTheNextFullRepaint)
{
    view->SetChecked(true);
    ExpectRegion(Render(), { 0, 0, 220, 220 }, kRed, "drawn at once");
    view->Invalidate();
    ExpectRegion(Render(), { 0, 0, 220, 220 }, kPage, "after the full repaint");
}

TEST_F(FramedImageTest, CheckedSurroundWithPictureAndUnchangedValuesRequestNothing)
{
    view->Picture().LoadFromFile(Bmp("p.bmp", 200, 150));
    view->SetChecked(true);
    view->Invalidate();
    QImage image = Render();
    ExpectRegion(image, { 200, 0, 220, 150 }, kRed, "right band");
    ExpectRegion(image, { 0, 150, 220, 220 }, kRed, "bottom band");

    // Drawing at once, then setters given the values they already hold: no full repaint.
    view->Picture().Clear();
    // With the picture gone the surround is the whole view, so this change from true to false
    // fills it with the face colour at once.
    view->SetChecked(false);
    // These three values equal the stored ones. If a setter requested a full repaint anyway, the
    // view without a picture would show the page colour and the next check would fail.
    view->SetBevelWidth(1);
    view->SetCheckColor(kRed);
    view->SetEmptyLabel("Empty");
    ExpectRegion(Render(), { 0, 0, 220, 220 }, kFace, "surround drawn at once");
    // Paints the view red first, so that the page colour expected below can only come from the
    // full repaint.
    view->SetChecked(true);
    view->SetBevelWidth(3); // a changed value: full repaint of the picture-less view
    ExpectRegion(Render(), { 0, 0, 220, 220 }, kPage, "full repaint");
}

// Regression: drawing at once marked the next paint as "show the layer only", which also
// swallowed a full repaint requested (or caused by a resize) before it, so the view kept
// showing the old layout.
TEST_F(FramedImageTest, DrawingAtOnceDoesNotCancelAPendingFullRepaint)
{
    // The regions follow from the new layout: the default bevel of 1 moves the 200 x 150 picture
    // to (1, 1), and the resized view cuts it to 100 x 100. Either old layout would put other
    // pixels there.
    const struct {
        const char* What;
        std::function<void(TFramedImage&)> Request;
        TRect Picture;
    } cases[] = {
        { "setter", [](TFramedImage& v) { v.SetShowFrame3D(true); }, { 1, 1, 201, 151 } },
        { "resize", [](TFramedImage& v) { v.resize(100, 100); }, { 0, 0, 100, 100 } },
    };
    for (const auto& c : cases) {
        // Both cases use the same view, so the frame, check and size left by the previous one are
        // undone first. Unchecking also makes the SetChecked(true) below a real change, without
        // which nothing would be drawn at once.
        view->setGeometry(24, 71, 220, 220);
        view->SetShowFrame3D(false);
        view->SetChecked(false);
        view->Picture().LoadFromFile(Bmp("p.bmp", 200, 150));
        view->Invalidate();
        Render();
        // The request has to come before SetChecked, with no Render in between: the case under
        // test is a full repaint still pending when the view draws at once.
        c.Request(*view);
        view->SetChecked(true);
        const QImage image = Render();
        ExpectRegion(image, c.Picture, kPicture, c.What);
        if (view->ShowFrame3D()) {
            EXPECT_EQ(At(image, 0, 0), kLight) << c.What;
        }
    }
}

TEST_F(FramedImageTest, EmptyLabelIsCentredInTheWholeControl)
{
    view->SetShowEmptyLabel(true);
    view->SetCaption("Caption"); // neither band nor caption without a picture
    const QImage image = Render();
    const QFontMetrics metrics(view->font());
    const int w = metrics.horizontalAdvance("Empty");
    const int h = metrics.height();
    // The text cell is centred with integer division, as the view does it; an odd remainder leaves
    // the extra pixel on the right or at the bottom.
    const TRect cell { (220 - w) / 2, (220 - h) / 2, (220 - w) / 2 + w, (220 - h) / 2 + h };
    int ink = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 220; ++x) {
            const bool inside = x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom;
            const QColor c = At(image, x, y);
            // ASSERT stops at the first stray pixel; otherwise one misplaced label could report
            // thousands of failures.
            if (!inside)
                ASSERT_EQ(c, kPage) << x << ", " << y;
            else if (c != kPage && c != Qt::white)
                ++ink;
        }
    EXPECT_GT(ink, 10); // the text on the brush the canvas starts with (white)
}

// Liberation Mono at 13 px with full hinting advances exactly 8 pixels per character.
class CaptionTest : public FramedImageTest {
protected:
    // The base SetUp must run first because it creates the view. The view is 100 pixels wide to
    // give round numbers with 8-pixel characters, and the picture is a single pixel because a
    // caption needs a picture but should have the rest of the layer to itself.
    void SetUp() override
    {
        FramedImageTest::SetUp();
        font = QFont("Liberation Mono");
        font.setPixelSize(13);
        font.setHintingPreference(QFont::PreferFullHinting);
        view->setFont(font);
        view->setGeometry(0, 0, 100, 60);
        view->Picture().LoadFromFile(Bmp("dot.bmp", 1, 1));
    }
    // The layer as it must look with `text` drawn at x: a 1 x 1 picture, the rest filled.
    QImage Expected(const QString& text, int x) const
    {
        // QImage comparison includes the format, so this must be the format of the layer.
        QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(kFace);
        image.setPixelColor(0, 0, kPicture);
        QPainter painter(&image);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        painter.setPen(Qt::black);
        // drawText takes the baseline, hence the ascent; the text cell itself ends one pixel above
        // the bottom edge.
        painter.drawText(QPoint(x, 60 - metrics.height() - 1 + metrics.ascent()), text);
        return image;
    }
    QFont font;
};

TEST_F(CaptionTest, TooWideCaptionKeepsTheCharacterThatReachesTheWidth)
{
    // The numbers below hold only for this advance, so the test stops here if another font was
    // substituted.
    ASSERT_EQ(QFontMetrics(font).horizontalAdvance(QString(20, 'M')), 160);
    view->SetCaption(QString(20, 'M'));
    Render();
    // 13 characters make 104 pixels; (100 - 104) div 2 = -2.
    EXPECT_EQ(view->Layer(), Expected(QString(13, 'M'), -2));
    // The neighbouring lengths, 96 pixels at (100 - 96) / 2 = 2 and 112 pixels at -6, must look
    // different; this proves the comparison can tell one character more or less.
    EXPECT_NE(view->Layer(), Expected(QString(12, 'M'), 2));
    EXPECT_NE(view->Layer(), Expected(QString(14, 'M'), -6));

    // Another non-empty caption is drawn at once over what is there.
    view->SetCaption("MM");
    // No Render comes in between, so the setter itself must have updated the layer. Expected holds
    // nothing but the new text at (100 - 16) / 2 = 42, so the old caption must be gone too.
    EXPECT_EQ(view->Layer(), Expected("MM", 42)) << "short caption centred";
}

TEST_F(FramedImageTest, ImageNameOfAMissingFileEmptiesPictureAndName)
{
    view->SetImageName(Name(Bmp("p.bmp", 20, 10)));
    EXPECT_EQ(view->Picture().Width(), 20);
    view->SetImageName(Name(dir.Path() / "gone.bmp"));
    EXPECT_TRUE(view->Picture().Empty());
    EXPECT_TRUE(view->ImageName().isEmpty());
    // A directory exists but is not a file to load, so it is treated like a missing one: no
    // exception and an empty name.
    fs::create_directory(dir.Path() / "folder.bmp");
    view->SetImageName(Name(dir.Path() / "folder.bmp"));
    EXPECT_TRUE(view->ImageName().isEmpty());
}

// The name is compared with the stored one before anything is read, so new content under the same
// name goes unnoticed and the width stays 20. The comparison respects case, so PIC.bmp counts as a
// new name and is loaded.
TEST_F(FramedImageTest, SameImageNameIsNotReloadedOtherCaseIs)
{
    const fs::path file = Bmp("pic.bmp", 20, 10);
    view->SetImageName(Name(file));
    Bmp("pic.bmp", 30, 30); // changed on disk
    view->SetImageName(Name(file));
    EXPECT_EQ(view->Picture().Width(), 20);
    const fs::path otherCase = Bmp("PIC.bmp", 40, 40);
    view->SetImageName(Name(otherCase));
    EXPECT_EQ(view->Picture().Width(), 40);
}

// SetImageName absorbs the decoding error, unlike TPicture::LoadFromFile, which throws it. The
// name stays because the file exists; only a missing file clears it. Each round loads a good
// bitmap first, so an empty picture afterwards proves the old one was dropped.
TEST_F(FramedImageTest, UndecodableFilesLeaveAnEmptyPictureAndKeepTheName)
{
    for (const char* name : { "notes.txt", "broken.jpg", "broken.bmp", "drawing.wmf" }) {
        view->SetImageName(Name(Bmp("ok.bmp", 5, 5)));
        const fs::path file = dir.Write(name, "not a picture\r\n");
        EXPECT_NO_THROW(view->SetImageName(Name(file))) << name;
        EXPECT_TRUE(view->Picture().Empty()) << name;
        EXPECT_EQ(view->ImageName(), Name(file));
        ExpectRegion(Render(), { 0, 0, 220, 220 }, kPage, name);
    }
}

// A read failure is not absorbed the way bad picture data is. By then the new name is already
// stored while the picture is still the old one, so a caller that catches the error finds the two
// out of step.
TEST_F(FramedImageTest, UnreadableFileErrorReachesTheCallerAndKeepsThePicture)
{
    view->SetImageName(Name(Bmp("ok.bmp", 5, 5)));
    const fs::path unreadable = dir.Path() / "unreadable.bmp";
    fs::create_symlink("/proc/self/mem", unreadable); // opens, every read fails
    EXPECT_THROW(view->SetImageName(Name(unreadable)), Platform::EFileError);
    EXPECT_EQ(view->ImageName(), Name(unreadable));
    EXPECT_EQ(view->Picture().Width(), 5);
}

TEST_F(FramedImageTest, JpegOptionsApplyOnlyWhenLoadedThroughImageName)
{
    const fs::path file = dir.Path() / "p.jpg";
    ComponentsTest::WriteJpeg(ComponentsTest::TestPattern(101, 61), file, false);
    view->SetJPEGScale(TJPEGScale::jsHalf);
    view->SetJPEGGrayscale(true);
    view->SetImageName(Name(file));
    ASSERT_NE(view->Picture().JpegGraphic(), nullptr);
    // Half of 101 is rounded up to 51.
    EXPECT_EQ(view->Picture().Width(), 51);
    EXPECT_EQ(view->Picture().Graphic()->Image().format(), QImage::Format_Grayscale8);

    view->SetJPEGPixelFormat(TJPEGPixelFormat::jf8Bit);
    EXPECT_EQ(view->Picture().Width(), 51) << "a changed option does not reload";
    // The same name would not be loaded again, so it is cleared first to make the new pixel format
    // take effect. Grayscale is still on, yet the result is Indexed8: the 8-bit format decides the
    // image format.
    view->SetImageName("");
    view->SetImageName(Name(file));
    EXPECT_EQ(view->Picture().Graphic()->Image().format(), QImage::Format_Indexed8);

    view->Picture().LoadFromFile(file); // straight into Picture: no options
    EXPECT_EQ(view->Picture().Width(), 101);
    EXPECT_EQ(view->Picture().Graphic()->Image().format(), QImage::Format_RGB32);
}

class TCountingView final : public TFramedImage {
public:
    using TFramedImage::TFramedImage;
    int Paints = 0;

protected:
    // Counts before handing over to the real painting, so calls made through the virtual method
    // are included.
    void Paint() override
    {
        ++Paints;
        TFramedImage::Paint();
    }
};

struct TProgressiveCase {
    const char* Name;
    bool ProgressiveDisplay;
    TJPEGScale Scale;
    int Paints;
};

class ProgressiveDisplayTest : public ::testing::TestWithParam<TProgressiveCase> { };

// Nothing is rendered and no event loop runs, so the counted paints happen synchronously inside
// the calls above the check. Off gives one paint even with a scale set, because the intermediate
// changes are then not shown. Full size is the default and reports no change, which is why the
// scale adds a paint only in the last case.
TEST_P(ProgressiveDisplayTest, PaintsForEveryReportedChangeAndOnceAtTheEnd)
{
    TestSupport::TTempDir dir;
    const fs::path file = dir.Path() / "p.jpg";
    ComponentsTest::WriteJpeg(ComponentsTest::TestPattern(64, 48), file, true);
    QWidget page;
    TCountingView view(&page);
    view.SetJPEGProgressiveDisplay(GetParam().ProgressiveDisplay);
    view.SetJPEGScale(GetParam().Scale);
    view.SetImageName(QString::fromStdString(file.string()));
    EXPECT_EQ(view.Paints, GetParam().Paints);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressiveDisplayTest,
    ::testing::Values(TProgressiveCase { "Off", false, TJPEGScale::jsHalf, 1 },
        // the load, the progressive-display setting, the end
        TProgressiveCase { "On", true, TJPEGScale::jsFullSize, 3 },
        // and the scale
        TProgressiveCase { "OnWithScale", true, TJPEGScale::jsHalf, 4 }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace Components
