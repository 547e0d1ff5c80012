// SPDX-License-Identifier: MIT
#include "dialoglayout.h"

#include <gtest/gtest.h>

using namespace Dialogs;

namespace {

// Pins the arithmetic and text rules behind the question and message dialogs with literal expected
// values: splitting text into lines, placing buttons and windows, converting font sizes,
// shortening text that is too wide, and reading a question's byte form. Rules with many variants
// run from tables, where a row's name becomes the test's name and its other fields are the inputs
// and the expected result. Text widths come from measuring functions with a fixed width per
// character, so the results are exact and need no font. The whole-layout tests send a text through
// splitting, measuring and placing together.
struct SplitCase {
    const char* name;
    std::string text;
    bool boldPrefix;
    std::vector<TextLine> lines;
};

// The separator goes in front of each number but the first, so no empty line arises at either end:
// Numbered(3) gives "1|2|3".
std::string Numbered(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "|" : "") + std::to_string(i);
    return text;
}

// Matches what SplitLines makes of Numbered(count) up to ten lines. Cases with more numbers still
// compare with NumberedLines(10), which is how the limit of ten is checked.
std::vector<TextLine> NumberedLines(int count)
{
    std::vector<TextLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back({ std::to_string(i), false });
    return lines;
}

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> { };

// With boldPrefix true, as for the question dialog, a leading "<b>" is removed and makes its line
// bold; with false, as for the message dialog, it stays in the caption as plain text.
TEST_P(SplitLinesTest, GivesTheLabelCaptionsAndStyles)
{
    const SplitCase& c = GetParam();
    const auto lines = SplitLines(c.text, c.boldPrefix);
    EXPECT_EQ(lines, c.lines);
    // The layout counts exactly the lines that were filled.
    EXPECT_EQ(CountLines(c.text), static_cast<int>(lines.size()));
}

// An empty line that has another line after it becomes a single blank, while an empty last line
// stays empty: "a||b" gives "a", " ", "b", but "a|" gives "a", "". The names must be unique and
// made of letters and digits, as GoogleTest requires. The CP1252 literal is split after \xf6
// because the "be" of "bel" would otherwise be read as further hex digits.
INSTANTIATE_TEST_SUITE_P(Texts, SplitLinesTest,
    ::testing::Values(SplitCase { "OneLine", "Hallo", false, { { "Hallo", false } } },
        SplitCase { "EmptyTextIsOneEmptyLine", "", false, { { "", false } } },
        SplitCase { "EmptyLineInsideBecomesBlank", "a||b", false, { { "a" }, { " " }, { "b" } } },
        SplitCase { "TrailingSeparatorGivesEmptyLastLine", "a|", false, { { "a" }, { "" } } },
        SplitCase { "LeadingSeparatorGivesBlankFirstLine", "|a", false, { { " " }, { "a" } } },
        SplitCase { "TenLinesAllShown", Numbered(10), false, NumberedLines(10) },
        SplitCase { "ElevenLinesShowTen", Numbered(11), false, NumberedLines(10) },
        SplitCase { "RestAfterTenthSeparatorDropped", Numbered(10) + "|11|12||", false, NumberedLines(10) },
        SplitCase {
            "BoldPrefixDroppedAndBold", "<b>Fett|normal", true, { { "Fett", true }, { "normal", false } } },
        SplitCase { "BoldPrefixOnLastLine", "x|<b>Fett", true, { { "x", false }, { "Fett", true } } },
        SplitCase { "UpperCasePrefixUnchanged", "<B>Gross", true, { { "<B>Gross", false } } },
        SplitCase {
            "PrefixNotAtStartUnchanged", "a<b>b| <b>c", true, { { "a<b>b", false }, { " <b>c", false } } },
        SplitCase { "PrefixAloneGivesEmptyBoldLine", "<b>|x", true, { { "", true }, { "x", false } } },
        SplitCase { "MessageDialogKeepsPrefix", "<b>Fett", false, { { "<b>Fett", false } } },
        SplitCase { "Cp1252BytesPassThrough",
            "M\xf6"
            "bel|\x80",
            false,
            { { "M\xf6"
                "bel" },
                { "\x80" } } }),
    [](const auto& info) { return info.param.name; });

// Expects a half to go to the even neighbour on both sides of zero, so a change to plain integer
// division or to rounding halves up shows here.
TEST(HalfRoundedToEvenTest, RoundsHalvesToTheEvenNeighbour)
{
    // 311 / 2 = 155.5 goes up to 156, where truncation would give 155; 313 / 2 = 156.5 goes down
    // to 156, where rounding up would give 157. -3 gives -2 and -5 gives -2 by the same rule.
    const std::vector<std::pair<int, int>> cases {
        { 0, 0 },
        { 2, 1 },
        { 1, 0 },
        { 3, 2 },
        { 5, 2 },
        { 7, 4 },
        { 311, 156 },
        { 313, 156 },
        { -1, 0 },
        { -3, -2 },
        { -5, -2 },
        { -4, -2 },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(HalfRoundedToEven(value), expected) << value;
}

// The buttons are given in the byte form; lefts holds the left edges of Ja, Nein and Abbruch in
// that order, or nothing when no button is shown.
struct ButtonCase {
    const char* name;
    uint8_t buttons;
    std::optional<ButtonLefts> lefts;
};

class PlaceButtonsTest : public ::testing::TestWithParam<ButtonCase> { };

// A hidden button still has a left edge in the result, equal to that of a shown one: with Ja and
// Nein, Abbruch gets Nein's 211. Callers therefore can't tell from the edges which buttons are
// visible.
TEST_P(PlaceButtonsTest, AtWidth400)
{
    const ButtonCase& c = GetParam();
    // Going through ButtonsFromByte drops stray bits before the placing: 0xF9 leaves only Ja, and
    // 0xF8 leaves no button and so no positions.
    EXPECT_EQ(PlaceButtons(400, ButtonsFromByte(c.buttons), 89, 89), c.lefts);
}

// W = 400: one button alone truncates (400 - 89) / 2 to 155, the middle of three rounds it
// to the even 156; two buttons split a row of 201 at (400 - 201) / 2 = 99.
INSTANTIATE_TEST_SUITE_P(Buttons, PlaceButtonsTest,
    ::testing::Values(ButtonCase { "JaAlone", kJa, ButtonLefts { 155, 155, 155 } },
        ButtonCase { "NeinAlone", kNein, ButtonLefts { 155, 155, 155 } },
        ButtonCase { "AbbruchAlone", kAbbruch, ButtonLefts { 155, 155, 155 } },
        ButtonCase { "JaNein", kJa | kNein, ButtonLefts { 99, 211, 211 } },
        ButtonCase { "JaAbbruch", kJa | kAbbruch, ButtonLefts { 99, 211, 211 } },
        ButtonCase { "NeinAbbruch", kNein | kAbbruch, ButtonLefts { 99, 99, 211 } },
        ButtonCase { "AllThree", kJa | kNein | kAbbruch, ButtonLefts { 44, 156, 268 } },
        ButtonCase { "None", 0, std::nullopt }, ButtonCase { "OtherBitsIgnored", 0xF8, std::nullopt },
        ButtonCase { "OtherBitsWithJa", 0xF9, ButtonLefts { 155, 155, 155 } }),
    [](const auto& info) { return info.param.name; });

// The client width is the larger of the text and the button row, plus 112. A row has 23 pixels
// between neighbouring buttons, so three of 89 take 3 * 89 + 2 * 23 = 313.
TEST(ClientWidthTest, ButtonRowWidensANarrowText)
{
    EXPECT_EQ(ClientWidth(50, RowWidth(2, 89)), 201 + 112);
    EXPECT_EQ(ClientWidth(300, RowWidth(3, 89)), 313 + 112);
    // One pixel more than the row's 313, so here the text decides the width.
    EXPECT_EQ(ClientWidth(314, RowWidth(3, 89)), 314 + 112);
    EXPECT_EQ(ClientWidth(40, RowWidth(0, 89)), 40 + 112); // no buttons: the row is -23 wide
    // The message dialog's button rounds its half to even: (400 - 81) / 2 = 159.5 gives 160. A
    // question's button standing alone truncates instead, so the two rules can't be merged without
    // moving a button by a pixel.
    EXPECT_EQ(PlaceSingleButton(400, 81), 160);
    EXPECT_EQ(PlaceSingleButton(401, 81), 160);
    EXPECT_EQ(PlaceSingleButton(403, 81), 161);
}

// Rectangles here are left, top, width and height, not four edges: an owner of { 100, 100, 600,
// 400 } ends at 700, 500.
struct PlacementCase {
    const char* name;
    TRect owner;
    TSize dialog;
    TPoint expected;
};

class PlaceOverOwnerTest : public ::testing::TestWithParam<PlacementCase> { };

// The clamp to the right and bottom edges has the last word. A dialog 1100 wide on a screen of
// 1024 ends at 1024 - 1100 = -76, so its right edge stays visible and its left one does not.
TEST_P(PlaceOverOwnerTest, CentresThenClampsToTheScreen)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(PlaceOverOwner(c.owner, c.dialog, TRect { 0, 0, 1024, 768 }), c.expected);
}

// In the plain case the left is 100 + (600 - 300) / 2 = 250. For the right and bottom clamp,
// centring gives 950, 750, which is pulled back to 1024 - 300 = 724 and 768 - 200 = 568.
INSTANTIATE_TEST_SUITE_P(Owners, PlaceOverOwnerTest,
    ::testing::Values(PlacementCase { "Centred", { 100, 100, 600, 400 }, { 300, 200 }, { 250, 200 } },
        // (601 - 300) / 2 = 150.5 -> 150, (401 - 200) / 2 = 100.5 -> 100; 152.5 -> 152, 3.5 -> 4
        PlacementCase { "HalvesToEven", { 100, 100, 601, 401 }, { 300, 200 }, { 250, 200 } },
        PlacementCase { "HalvesToEvenUp", { 100, 100, 605, 207 }, { 300, 200 }, { 252, 104 } },
        // -100.5 -> -100 and -75.5 -> -76: negative halves go to the even neighbour as well
        PlacementCase { "OwnerSmallerThanDialog", { 100, 100, 100, 50 }, { 301, 201 }, { 0, 24 } },
        PlacementCase { "NegativeOwnerClampsToZero", { -500, -400, 200, 200 }, { 300, 200 }, { 0, 0 } },
        PlacementCase { "RightBottomClamp", { 900, 700, 400, 300 }, { 300, 200 }, { 724, 568 } },
        PlacementCase { "WiderThanScreenEndsNegative", { 0, 0, 1024, 768 }, { 1100, 800 }, { -76, -32 } }),
    [](const auto& info) { return info.param.name; });

TEST(PlacementTest, ScreenOriginIsHonoured)
{
    // A primary display that does not start at 0, 0 clamps to its own edges.
    const TRect screen { 1920, 0, 1280, 1024 };
    // Centring gives 1800 - 100 = 1700 and -50 - 50 = -100; both lie before the screen's origin
    // and move to 1920 and 0.
    EXPECT_EQ(PlaceOverOwner({ 1800, -50, 100, 100 }, { 300, 200 }, screen), (TPoint { 1920, 0 }));
    // Centring on the screen truncates its halves, unlike centring over an owner: (1280 - 301) / 2
    // = 489.5 gives 489, and (1024 - 201) / 2 = 411.5 gives 411.
    EXPECT_EQ(CentreOnScreen({ 301, 201 }, screen), (TPoint { 1920 + 489, 411 }));
    EXPECT_EQ(CentreOnScreen({ 300, 200 }, { 0, 0, 800, 600 }), (TPoint { 250, 200 }));
}

// At 96 pixels per inch a point is 4/3 of a pixel, and both directions round to the nearest whole
// number.
TEST(FontSizeTest, ConvertsAtDesigned96PixelsPerInch)
{
    EXPECT_EQ(PixelsToPoints(11), 8); // the designed height -11 is 8 points
    EXPECT_EQ(PointsToPixels(9), 12);
    EXPECT_EQ(PixelsToPoints(12), 9);
    EXPECT_EQ(PointsToPixels(8), 11); // 10.67 rounds up
    // 10 points are 13.33 pixels, rounded to 13, and 13 pixels are 9.75 points, rounded back to
    // 10: the size survives the round trip.
    EXPECT_EQ(PixelsToPoints(PointsToPixels(10)), 10);
}

struct OnScreenCase {
    const char* name;
    TPoint designed;
    TSize window;
    TPoint expected;
};

class KeepOnScreenTest : public ::testing::TestWithParam<OnScreenCase> { };

// Each axis is handled by itself: a window 500 wide at 257 moves left to 640 - 500 = 140, while a
// top that fits stays.
TEST_P(KeepOnScreenTest, MovesOnlyAsFarAsTheScreenNeeds)
{
    const OnScreenCase& c = GetParam();
    EXPECT_EQ(KeepOnScreen(c.designed, c.window, (TRect { 0, 0, 640, 480 })), c.expected);
}

// For a window larger than the screen the top-left corner wins, the opposite of PlaceOverOwner:
// 640 - 984 is negative, so the left becomes 0.
INSTANTIATE_TEST_SUITE_P(Windows, KeepOnScreenTest,
    ::testing::Values(OnScreenCase { "FitsStays", { 100, 20 }, { 500, 440 }, { 100, 20 } },
        OnScreenCase { "PastTheRightEdge", { 257, 170 }, { 500, 200 }, { 140, 170 } },
        OnScreenCase { "PastBothEdges", { 257, 170 }, { 500, 440 }, { 140, 40 } },
        OnScreenCase { "LargerThanTheScreenKeepsItsTopLeft", { 257, 170 }, { 984, 866 }, { 0, 0 } },
        OnScreenCase { "LeftOfTheScreen", { -30, -5 }, { 100, 100 }, { 0, 0 } }),
    [](const auto& info) { return info.param.name; });

TEST(MiddleCutTest, KeepsTheMostThatFitsWithTheHeadNeverShorter)
{
    // Each character 7 pixels, the ellipsis 10.
    const auto width = [](std::size_t head, std::size_t tail) {
        // The ellipsis is counted unless the whole text of 100 characters is in the head, which is
        // the uncut case.
        return static_cast<int>(head + tail) * 7 + (tail > 0 || head < 100 ? 10 : 0);
    };
    // 100 * 7 = 700 fits exactly, so a text as wide as the room is not cut.
    EXPECT_EQ(CutInMiddle(100, 700, width), (TMiddleCut { 100, 0, false }));
    // 7 * kept + 10 <= 300: 41 characters, 21 in front and 20 behind the ellipsis.
    EXPECT_EQ(CutInMiddle(100, 300, width), (TMiddleCut { 21, 20, true }));
    // Not even the ellipsis fits into 5 pixels; the result is still marked as cut, with no
    // characters kept.
    EXPECT_EQ(CutInMiddle(100, 5, width), (TMiddleCut { 0, 0, true }));
    // An empty text is never cut, although the measuring function above would report 10 pixels for
    // it.
    EXPECT_EQ(CutInMiddle(0, 5, width), (TMiddleCut { 0, 0, false }));
    EXPECT_EQ(MaxLineWidth(1280, 8), 1280 - 8 - kWidthExtra);
    // On a very narrow screen the width stops at 1 instead of falling to zero or below.
    EXPECT_EQ(MaxLineWidth(50, 8), 1);
}

TEST(LongRunsCutTest, OnlyRunsWiderThanTheRoomAreCutAndBlanksStay)
{
    // Each character 10 pixels; 100 pixels of room.
    const auto width = [](std::u16string_view run) { return static_cast<int>(run.size()) * 10; };
    // The room applies to each run between blanks, not to the whole text: "Kann nicht lesen:" is
    // 170 pixels wide and stays. The path of 26 characters keeps 5 in front and 4 behind, which
    // with the ellipsis makes exactly 100 pixels. Tabs and line ends come through unchanged, and a
    // run of exactly 100 pixels is not cut.
    const struct {
        std::u16string Text;
        std::u16string Shown;
    } cases[] = {
        { u"", u"" },
        { u"Kann nicht lesen:", u"Kann nicht lesen:" },
        { u"Datei C:\\Ordner\\Ordner\\Datei.uni fehlt", u"Datei C:\\Or\u2026.uni fehlt" },
        { u"  \tvorn\r\n" + std::u16string(30, u'x') + u"\n", u"  \tvorn\r\nxxxxx\u2026xxxx\n" },
        { std::u16string(10, u'y'), std::u16string(10, u'y') },
    };
    for (const auto& c : cases) {
        const std::u16string shown = WithLongRunsCut(c.Text, 100, width);
        // The failure message keeps only the low byte of each UTF-16 unit, so it is a reading aid;
        // the comparison itself uses the full strings.
        EXPECT_TRUE(shown == c.Shown) << std::string(shown.begin(), shown.end());
    }
    // The room is no fixed share of the screen's width: 480 of 1280, but 300 of 640 and 80 of 100.
    EXPECT_EQ(ErrorTextRoom(1280), 480);
    EXPECT_EQ(ErrorTextRoom(640), 300);
    EXPECT_EQ(ErrorTextRoom(100), 80);
}

TEST(VisibleTextTest, ControlCharactersAreWrittenOutAsTheCommandLineShowsThem)
{
    // The literal is split after \x01 because the following "A" would be read as another hex
    // digit.
    EXPECT_EQ(VisibleText(std::string("Ctl\x01"
                                      "A\tB\rC\nD",
                  11)),
        "Ctl\\x01A\\tB\\rC\\nD");
    // The length is passed because the text holds a zero byte, at which construction from the bare
    // literal would stop.
    EXPECT_EQ(VisibleText(std::string("a\0b\x7f\x81", 5)), "a\\x00b\\x7f\\x81");
    // Umlauts, the euro sign and the broken bar stay as they are.
    EXPECT_EQ(VisibleText("\xc4\x80\xa6 x"), "\xc4\x80\xa6 x");
}

// The whole showing as a front end gets it: a line's width from its own font (here 6 pixels a
// character, 7 when bold), everything else from the rules above.
int FakeMeasure(const TextLine& line)
{
    // Bold lines measure wider, so a shorter bold line can be the widest and the style has to
    // reach the measuring function.
    return static_cast<int>(line.Caption.size()) * (line.Bold ? 7 : 6);
}

TEST(WholeLayoutTest, QuestionAtNinePoints)
{
    const TDialogGeometry g = LayOutQuestion("Wirklich l\xF6schen?|<b>Sessel Alba|3 Dateien", 9,
        TButtons::Ja | TButtons::Nein, 89, 89, false, FakeMeasure);
    EXPECT_EQ(g.LineHeight, 18);
    // An assertion that ends the test, since the checks below index into Lines.
    ASSERT_EQ(g.Lines.size(), 3u);
    EXPECT_TRUE(g.Lines[1].Bold);
    EXPECT_EQ(g.Lines[1].Caption, "Sessel Alba");
    EXPECT_EQ(g.Widest, 17 * 6); // "Wirklich löschen?"
    EXPECT_EQ(g.PictureTop, 18);
    EXPECT_EQ(g.ButtonTop, 3 * 18 + 40);
    // The button row (2 * 89 + 23 = 201) is wider than the text.
    EXPECT_EQ(g.ClientWidth, 201 + 112);
    EXPECT_EQ(g.ClientHeight, 94 + 40);
    // (313 - 201) / 2 = 56 for Ja and 56 + 89 + 23 = 168 for Nein; the hidden Abbruch repeats
    // Nein's edge.
    EXPECT_EQ(g.Buttons, (ButtonLefts { 56, 168, 168 }));
}

TEST(WholeLayoutTest, MessageKeepsTheBoldMarkAndShowsTheCheckbox)
{
    const TDialogGeometry g = LayOutMessage("<b>Fehler beim L\xF6schen", 8, 81, true, FakeMeasure);
    ASSERT_EQ(g.Lines.size(), 1u);
    EXPECT_FALSE(g.Lines[0].Bold);
    EXPECT_EQ(g.Widest, 22 * 6); // "<b>" counted
    EXPECT_EQ(g.PictureTop, 16); // a single line: the picture's fixed top
    EXPECT_EQ(g.ButtonTop, 16 + 40);
    EXPECT_EQ(g.ClientWidth, 132 + 112);
    // With the check box 60 pixels follow the button's top, where the question without one has 40.
    EXPECT_EQ(g.ClientHeight, 56 + 60);
    EXPECT_EQ(g.CheckboxTop, 116 - 26);
    EXPECT_EQ(g.Buttons->Ja, PlaceSingleButton(244, 81));
}

// The byte form as the dialogs' Execute takes it: a picture or focus code other than 0, 1
// and 2 means none, bits other than the three buttons' are dropped, no captions are none.
TEST(QuestionFromBytesTest, OtherValuesMeanNoneAndOtherBitsAreIgnored)
{
    // 0xFA has the bit of Nein but not those of Ja and Abbruch, so only Nein remains.
    const struct {
        std::uint8_t Icon, Focus, Buttons;
        TIconKind WantIcon;
        std::optional<TAnswer> WantFocus;
        TButtons WantButtons;
    } cases[] = {
        { 0, 0, kJa, TIconKind::Information, TAnswer::Ja, TButtons::Ja },
        { 1, 1, kJa | kNein, TIconKind::Error, TAnswer::Nein, TButtons::Ja | TButtons::Nein },
        { 2, 2, 0xFF, TIconKind::Question, TAnswer::Abbruch,
            TButtons::Ja | TButtons::Nein | TButtons::Abbruch },
        { 3, 3, 0xF8, TIconKind::None, std::nullopt, TButtons::None },
        { 255, 255, 0xFA, TIconKind::None, std::nullopt, TButtons::Nein },
    };
    for (const auto& c : cases) {
        // A void* owner is enough for the template, as the conversion only passes the owner
        // through.
        const auto options
            = QuestionFromBytes<void*>("T", "Text", c.Icon, nullptr, c.Focus, c.Buttons, nullptr, true);
        // The cast to int makes a failure print the code as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(options.IconKind, c.WantIcon) << int(c.Icon);
        EXPECT_EQ(options.DefaultButton, c.WantFocus) << int(c.Focus);
        EXPECT_EQ(options.Buttons, c.WantButtons) << int(c.Buttons);
        EXPECT_TRUE(options.ButtonTexts.empty());
        EXPECT_TRUE(options.ShowCheckbox);
    }
    // Two captions are fewer than the four positions; the list arrives as given, without being
    // filled up.
    const std::vector<std::string> captions { "&Ja", "&Nein" };
    EXPECT_EQ(
        QuestionFromBytes<void*>("T", "Text", 2, nullptr, 1, kJa, &captions, false).ButtonTexts, captions);
}

} // namespace
