// SPDX-License-Identifier: MIT
#include "dialoglayout.h"

#include <algorithm>
#include <cstdlib>

namespace Dialogs {

namespace {

constexpr int kDesignedPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const long long magnitude
        = (std::llabs(product) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
    return static_cast<int>(((product < 0) != (c < 0)) ? -magnitude : magnitude);
}

TextLine FinishLine(std::string buffer, bool boldPrefix)
{
    TextLine line;
    if (boldPrefix && buffer.starts_with("<b>")) {
        buffer.erase(0, 3);
        line.Bold = true;
    }
    line.Caption = std::move(buffer);
    return line;
}

} // namespace

int CountLines(std::string_view text)
{
    const auto separators = std::count(text.begin(), text.end(), '|');
    return static_cast<int>(std::min<long long>(1 + separators, kMaxLines));
}

std::vector<TextLine> SplitLines(std::string_view text, bool boldPrefix)
{
    std::vector<TextLine> lines;
    std::string buffer;
    for (const char c : text) {
        if (c != '|') {
            buffer.push_back(c);
            continue;
        }
        if (buffer.empty())
            buffer = " ";
        lines.push_back(FinishLine(std::move(buffer), boldPrefix));
        buffer.clear();
        if (static_cast<int>(lines.size()) >= kMaxLines)
            return lines;
    }
    lines.push_back(FinishLine(std::move(buffer), boldPrefix));
    return lines;
}

int HalfRoundedToEven(int value)
{
    // Floor division, so a negative odd value also lands between two integers.
    const int floorHalf = (value >= 0) ? value / 2 : -((-value + 1) / 2);
    const bool isHalf = (value - 2 * floorHalf) != 0;
    if (!isHalf)
        return floorHalf;
    return (floorHalf % 2 == 0) ? floorHalf : floorHalf + 1;
}

int ButtonCount(TButtons buttons)
{
    return (Shows(buttons, TButtons::Ja) ? 1 : 0) + (Shows(buttons, TButtons::Nein) ? 1 : 0)
        + (Shows(buttons, TButtons::Abbruch) ? 1 : 0);
}

int ClientWidth(int widestLine, int rowWidth)
{
    return std::max(widestLine, rowWidth) + kWidthExtra;
}

std::optional<ButtonLefts> PlaceButtons(int clientWidth, TButtons buttons, int jaWidth, int neinWidth)
{
    const int count = ButtonCount(buttons);
    const int buttonWidth = neinWidth;
    ButtonLefts lefts;
    switch (count) {
    case 1: {
        const int left = HalfTruncated(clientWidth - buttonWidth);
        lefts = { left, left, left };
        break;
    }
    case 2: {
        const int row = RowWidth(2, buttonWidth);
        const int x = HalfTruncated(clientWidth - row);
        const int x2 = x + row - buttonWidth;
        if (Shows(buttons, TButtons::Ja))
            lefts = { x, x2, x2 };
        else
            lefts = { x, x, x2 }; // "Ja" is hidden; it keeps the left of "Nein"
        break;
    }
    case 3: {
        lefts.Nein = HalfRoundedToEven(clientWidth - buttonWidth);
        lefts.Ja = lefts.Nein - kButtonGap - jaWidth;
        lefts.Abbruch = lefts.Nein + kButtonGap + neinWidth;
        break;
    }
    default:
        return std::nullopt;
    }
    return lefts;
}

TPoint PlaceOverOwner(const TRect& owner, TSize dialog, const TRect& screen)
{
    int left = owner.Left + HalfRoundedToEven(owner.Width - dialog.Width);
    int top = owner.Top + HalfRoundedToEven(owner.Height - dialog.Height);
    if (left < screen.Left)
        left = screen.Left;
    if (top < screen.Top)
        top = screen.Top;
    if (left + dialog.Width > screen.Left + screen.Width)
        left = screen.Left + screen.Width - dialog.Width;
    if (top + dialog.Height > screen.Top + screen.Height)
        top = screen.Top + screen.Height - dialog.Height;
    return { left, top };
}

TPoint CentreOnScreen(TSize dialog, const TRect& screen)
{
    return { screen.Left + HalfTruncated(screen.Width - dialog.Width),
        screen.Top + HalfTruncated(screen.Height - dialog.Height) };
}

TPoint KeepOnScreen(TPoint designed, TSize window, const TRect& available)
{
    int left = designed.X;
    int top = designed.Y;
    // Right and bottom first, so that a window larger than the area ends at its top left.
    if (left + window.Width > available.Left + available.Width)
        left = available.Left + available.Width - window.Width;
    if (top + window.Height > available.Top + available.Height)
        top = available.Top + available.Height - window.Height;
    left = std::max(left, available.Left);
    top = std::max(top, available.Top);
    return { left, top };
}

int MaxLineWidth(int screenWidth, int frameWidth)
{
    return std::max(1, screenWidth - frameWidth - kWidthExtra);
}

TMiddleCut CutInMiddle(
    std::size_t length, int maxWidth, const std::function<int(std::size_t head, std::size_t tail)>& width)
{
    if (length == 0 || width(length, 0) <= maxWidth)
        return { length, 0, false };
    // The widths grow with the characters kept: the longest fitting cut is found by halving.
    std::size_t low = 0; // characters kept that fit
    std::size_t high = length; // characters kept that do not
    const auto split = [](std::size_t kept) { return std::pair { kept - kept / 2, kept / 2 }; };
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        const auto [head, tail] = split(mid);
        if (width(head, tail) <= maxWidth)
            low = mid;
        else
            high = mid;
    }
    const auto [head, tail] = split(low);
    return { head, tail, true };
}

std::u16string WithLongRunsCut(
    std::u16string_view text, int maxWidth, const std::function<int(std::u16string_view)>& width)
{
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    std::u16string shown;
    shown.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        const bool blanks = blank(text[at]);
        while (end < text.size() && blank(text[end]) == blanks)
            ++end;
        const std::u16string_view run = text.substr(at, end - at);
        at = end;
        if (blanks) {
            shown += run;
            continue;
        }
        const auto joined = [&](std::size_t head, std::size_t tail) {
            return std::u16string(run.substr(0, head)) + u'\u2026'
                + std::u16string(run.substr(run.size() - tail));
        };
        const TMiddleCut cut = CutInMiddle(run.size(), maxWidth, [&](std::size_t head, std::size_t tail) {
            return head + tail >= run.size() ? width(run) : width(joined(head, tail));
        });
        shown += cut.Cut ? joined(cut.Head, cut.Tail) : std::u16string(run);
    }
    return shown;
}

int ErrorTextRoom(int screenWidth)
{
    constexpr int kMargins = 20;
    return std::max(80, std::min(screenWidth / 2, 500) - kMargins);
}

int PointsToPixels(int points)
{
    return MulDiv(points, kDesignedPixelsPerInch, kPointsPerInch);
}

int PixelsToPoints(int pixels)
{
    return MulDiv(pixels, kPointsPerInch, kDesignedPixelsPerInch);
}

int PictureTop(int lineCount, int lineHeight)
{
    constexpr int kSingleLinePictureTop = 16;
    return lineCount > 1 ? lineHeight : kSingleLinePictureTop;
}

int ClientHeight(int buttonTop, bool showCheckbox)
{
    return buttonTop + (showCheckbox ? kHeightExtraWithCheckbox : kHeightExtraWithoutCheckbox);
}

namespace {

TDialogGeometry LayOutLines(std::string_view text, int points, bool boldPrefix, const TLineMeasure& measure)
{
    TDialogGeometry geometry;
    geometry.LineHeight = LineHeightFor(points);
    geometry.Lines = SplitLines(text, boldPrefix);
    for (const TextLine& line : geometry.Lines)
        geometry.Widest = std::max(geometry.Widest, measure(line));
    const int lineCount = CountLines(text);
    geometry.PictureTop = PictureTop(lineCount, geometry.LineHeight);
    geometry.ButtonTop = ButtonTop(lineCount, geometry.LineHeight);
    return geometry;
}

void FinishGeometry(TDialogGeometry& geometry, int clientWidth, bool showCheckbox)
{
    geometry.ClientWidth = clientWidth;
    geometry.ClientHeight = ClientHeight(geometry.ButtonTop, showCheckbox);
    geometry.CheckboxTop = CheckboxTop(geometry.ClientHeight);
}

} // namespace

TDialogGeometry LayOutQuestion(std::string_view text, int points, TButtons buttons, int jaWidth,
    int neinWidth, bool showCheckbox, const TLineMeasure& measure)
{
    TDialogGeometry geometry = LayOutLines(text, points, true, measure);
    FinishGeometry(
        geometry, ClientWidth(geometry.Widest, RowWidth(ButtonCount(buttons), neinWidth)), showCheckbox);
    geometry.Buttons = PlaceButtons(geometry.ClientWidth, buttons, jaWidth, neinWidth);
    return geometry;
}

TDialogGeometry LayOutMessage(
    std::string_view text, int points, int buttonWidth, bool showCheckbox, const TLineMeasure& measure)
{
    TDialogGeometry geometry = LayOutLines(text, points, false, measure);
    FinishGeometry(geometry, geometry.Widest + kWidthExtra, showCheckbox);
    const int left = PlaceSingleButton(geometry.ClientWidth, buttonWidth);
    geometry.Buttons = ButtonLefts { left, left, left };
    return geometry;
}

std::string LinesFromLineFeeds(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

} // namespace Dialogs
