// SPDX-License-Identifier: MIT
#pragma once

// The layout rules the question and the message dialog share: how a text becomes lines,
// how wide the client area and the button row are, where the buttons and the window go.
// Pure arithmetic without any toolkit, so the Qt dialogs and the Win32 ones lay out from the
// same rules, and it is tested without a window.

#include "dialoganswer.h"
#include "dialogoptions.h"
#include "textutil.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Dialogs {

struct TPoint {
    int X = 0;
    int Y = 0;

    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;

    bool operator==(const TSize&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TRect&) const = default;
};

inline constexpr int kMaxLines = Platform::kDialogLines;
inline constexpr int kTextLeft = 80;
inline constexpr int kPictureLeft = 16;
// Client width = widest line + this: the text starts at 80 and keeps 32 pixels to the right.
inline constexpr int kWidthExtra = 112;
inline constexpr int kButtonGap = 23;
inline constexpr int kButtonTopExtra = 40;
inline constexpr int kHeightExtraWithCheckbox = 60;
inline constexpr int kHeightExtraWithoutCheckbox = 40;
inline constexpr int kCheckboxFromBottom = 26;

struct TextLine {
    std::string Caption;
    bool Bold = false;

    bool operator==(const TextLine&) const = default;
};

// 1 + the number of "|" in text, at most kMaxLines.
int CountLines(std::string_view text);

// Splits text at "|" into at most kMaxLines lines (CountLines of them); everything after the
// tenth "|" is dropped. An empty line before a "|" becomes one blank, an empty last line stays
// empty. With boldPrefix, a line beginning with exactly "<b>" loses it and is bold.
std::vector<TextLine> SplitLines(std::string_view text, bool boldPrefix);

// value / 2 rounded to the nearest integer, halves going to the even neighbour.
int HalfRoundedToEven(int value);

// value / 2 truncated towards zero.
inline int HalfTruncated(int value)
{
    return value / 2;
}

int ButtonCount(TButtons buttons);

// Width of a row of count buttons of buttonWidth with kButtonGap between them.
inline int RowWidth(int count, int buttonWidth)
{
    return count * buttonWidth + (count - 1) * kButtonGap;
}

// Client width for the widest text line and a button row: kWidthExtra more than the wider one.
int ClientWidth(int widestLine, int rowWidth);

struct ButtonLefts {
    int Ja = 0;
    int Nein = 0;
    int Abbruch = 0;

    bool operator==(const ButtonLefts&) const = default;
};

// Left edges of the question dialog's buttons in a client area clientWidth wide; nothing when
// no button is shown. The row is measured with the width of "Nein", as all three are equal.
std::optional<ButtonLefts> PlaceButtons(int clientWidth, TButtons buttons, int jaWidth, int neinWidth);

// Left edge of the message dialog's single button.
inline int PlaceSingleButton(int clientWidth, int buttonWidth)
{
    return HalfRoundedToEven(clientWidth - buttonWidth);
}

// Outer position of a window of outer size dialog centred over owner (outer rectangle),
// then pushed back onto screen: left and top first, then right and bottom, so a window
// larger than the screen ends with its far edge at the screen's edge.
TPoint PlaceOverOwner(const TRect& owner, TSize dialog, const TRect& screen);

// Outer position of a window of outer size dialog centred on screen (truncating halves).
TPoint CentreOnScreen(TSize dialog, const TRect& screen);

// A window of outer size window wanted at designed (its frame's top left corner): kept there
// when all of it fits in the screen's available area, otherwise moved (never resized) just
// far enough that all of it is inside; a window larger than the area keeps its top left
// corner in the area, so its title bar can still be reached.
TPoint KeepOnScreen(TPoint designed, TSize window, const TRect& available);

// The widest a text line may be in a dialog on a screen whose available width is
// screenWidth, with frameWidth for the window's frame: the dialog's client area is the
// widest line + kWidthExtra and never wider than the screen. At least 1.
int MaxLineWidth(int screenWidth, int frameWidth);

// How much of a line of length characters to keep when it is cut in its middle to fit
// maxWidth: width(head, tail) measures the first head and the last tail characters with
// the ellipsis between them. The whole line when it fits; otherwise the longest cut that
// fits, the head never shorter than the tail, and at least nothing on both sides.
struct TMiddleCut {
    std::size_t Head = 0;
    std::size_t Tail = 0;
    bool Cut = false;

    bool operator==(const TMiddleCut&) const = default;
};
TMiddleCut CutInMiddle(
    std::size_t length, int maxWidth, const std::function<int(std::size_t head, std::size_t tail)>& width);

// An error box's text with every run without blanks wider than maxWidth (a long path, as
// width measures it in the box's font) cut in its middle with "…" (U+2026), so that its
// beginning and its file name stay in view; blanks (space, tab, line breaks) and shorter
// runs stay as they are. The box breaks the rest between words.
std::u16string WithLongRunsCut(
    std::u16string_view text, int maxWidth, const std::function<int(std::u16string_view)>& width);

// The width an error box on a screen this wide gives its text before it breaks lines: at most
// half the screen and at most 500 pixels, less the box's margins.
int ErrorTextRoom(int screenWidth);

// A message broken into lines with line feeds (the workflows write their messages so, for
// a console too) with the dialogs' line separator "|" in their place.
std::string LinesFromLineFeeds(std::string text);

// A name from outside as it may be shown on one line (platform/textutil.h).
using Platform::VisibleText;

// Font sizes convert at 96 pixels per inch, the resolution the dialogs' pixel layout is made
// for, rounding as Windows' MulDiv does.
int PointsToPixels(int points);
int PixelsToPoints(int pixels);

// The pitch of the text lines: twice the font's point size.
inline int LineHeightFor(int points)
{
    return 2 * points;
}

// Top of text line number (1 to kMaxLines) at the given pitch.
inline int LineTop(int number, int lineHeight)
{
    return number * lineHeight;
}

// Top of the picture left of the text: level with the first line, or fixed for a single line.
int PictureTop(int lineCount, int lineHeight);

// Top of the button row below lineCount lines.
inline int ButtonTop(int lineCount, int lineHeight)
{
    return lineCount * lineHeight + kButtonTopExtra;
}

// Client height with the button row at buttonTop, and the check box's top in it.
int ClientHeight(int buttonTop, bool showCheckbox);
inline int CheckboxTop(int clientHeight)
{
    return clientHeight - kCheckboxFromBottom;
}

// The whole layout of one showing, for a front end that measures its own text: the width of
// a line in the dialog's font, bold or not.
using TLineMeasure = std::function<int(const TextLine&)>;

struct TDialogGeometry {
    int LineHeight = 0;
    std::vector<TextLine> Lines;
    int Widest = 0;
    int PictureTop = 0;
    int ButtonTop = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int CheckboxTop = 0;
    // Left edges of the buttons: the question's three (Ja, Nein, Abbruch), or the message's
    // one (in Ja); nothing when the question shows no button.
    std::optional<ButtonLefts> Buttons;
};

// The question dialog with the buttons of the set; "<b>" makes a line bold.
TDialogGeometry LayOutQuestion(std::string_view text, int points, TButtons buttons, int jaWidth,
    int neinWidth, bool showCheckbox, const TLineMeasure& measure);

// The message dialog with its single button of buttonWidth; "<b>" is shown as written.
TDialogGeometry LayOutMessage(
    std::string_view text, int points, int buttonWidth, bool showCheckbox, const TLineMeasure& measure);

} // namespace Dialogs
