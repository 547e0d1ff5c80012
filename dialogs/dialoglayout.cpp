// SPDX-License-Identifier: MIT
#include "dialoglayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Dialogs {

namespace {

// Works out text lines, button positions, window placement and font sizes for the dialogs, as
// plain calculations that keep no state between calls. A text is split at '|' into captions;
// VisibleText writes out their control characters, and CutInMiddle shortens what exceeds
// MaxLineWidth. ClientWidth then adds the margin to the wider of text and button row, and
// PlaceButtons arranges the buttons within that width.
constexpr int kDesignedPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    // Widened before multiplying, so the product cannot overflow int. Adding half the divisor
    // rounds the magnitude: 8 * 96 / 72 becomes (1536 + 72) / 144 = 11.
    const long long product = static_cast<long long>(a) * b;
    const long long magnitude
        = (std::llabs(product) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
    return static_cast<int>(((product < 0) != (c < 0)) ? -magnitude : magnitude);
}

TextLine FinishLine(std::string buffer, bool boldPrefix)
{
    TextLine line;
    // Only a leading "<b>" counts, and it is removed; one further on stays in the caption as text.
    if (boldPrefix && buffer.starts_with("<b>")) {
        buffer.erase(0, 3);
        line.Bold = true;
    }
    line.Caption = std::move(buffer);
    return line;
}

} // namespace

// Matches the number of lines SplitLines returns: an empty text counts as one line, "a||b" as
// three, and kMaxLines caps both.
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
        // An empty piece before a separator becomes one blank, but the last piece is kept as it
        // is: "a||" gives "a", " " and "".
        if (buffer.empty())
            buffer = " ";
        lines.push_back(FinishLine(std::move(buffer), boldPrefix));
        // The moved-from string has an unspecified value, so it is cleared before the next piece
        // is collected.
        buffer.clear();
        // Text after the separator that completes the last allowed line is dropped.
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
    // A tie goes to the even neighbour: 5 gives 2, 7 gives 4, -5 gives -2.
    return (floorHalf % 2 == 0) ? floorHalf : floorHalf + 1;
}

int ButtonCount(uint8_t buttons)
{
    return ((buttons & kJa) ? 1 : 0) + ((buttons & kNein) ? 1 : 0) + ((buttons & kAbbruch) ? 1 : 0);
}

int ClientWidth(int widestLine, int rowWidth)
{
    return std::max(widestLine, rowWidth) + kWidthExtra;
}

// Returns no positions when none of the three known buttons is set; other bits are ignored.
std::optional<ButtonLefts> PlaceButtons(int clientWidth, uint8_t buttons, int jaWidth, int neinWidth)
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
        // Aligns the second button's right edge with the end of the row.
        const int x2 = x + row - buttonWidth;
        if (buttons & kJa)
            lefts = { x, x2, x2 };
        else
            lefts = { x, x, x2 }; // "Ja" is hidden; it keeps the left of "Nein"
        break;
    }
    case 3: {
        // "Nein" is centred and the other two are set outwards from it, so unequal widths leave
        // the gaps equal but the row off centre.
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

QPoint PlaceOverOwner(const QRect& owner, QSize dialog, const QRect& screen)
{
    int left = owner.left() + HalfRoundedToEven(owner.width() - dialog.width());
    int top = owner.top() + HalfRoundedToEven(owner.height() - dialog.height());
    if (left < screen.left())
        left = screen.left();
    if (top < screen.top())
        top = screen.top();
    // The right and bottom edges are checked last and win: a dialog 120 wide on a screen 100 wide
    // starting at 0 ends at left -20.
    if (left + dialog.width() > screen.left() + screen.width())
        left = screen.left() + screen.width() - dialog.width();
    if (top + dialog.height() > screen.top() + screen.height())
        top = screen.top() + screen.height() - dialog.height();
    return { left, top };
}

QPoint CentreOnScreen(QSize dialog, const QRect& screen)
{
    return { screen.left() + HalfTruncated(screen.width() - dialog.width()),
        screen.top() + HalfTruncated(screen.height() - dialog.height()) };
}

QPoint KeepOnScreen(QPoint designed, QSize window, const QRect& available)
{
    int left = designed.x();
    int top = designed.y();
    // Right and bottom first, so that a window larger than the area ends at its top left.
    if (left + window.width() > available.left() + available.width())
        left = available.left() + available.width() - window.width();
    if (top + window.height() > available.top() + available.height())
        top = available.top() + available.height() - window.height();
    left = std::max(left, available.left());
    top = std::max(top, available.top());
    return { left, top };
}

int MaxLineWidth(int screenWidth, int frameWidth)
{
    // Takes off what ClientWidth adds, plus the frame. The result stays at least 1 even when the
    // screen width is 0.
    return std::max(1, screenWidth - frameWidth - kWidthExtra);
}

TMiddleCut CutInMiddle(
    std::size_t length, int maxWidth, const std::function<int(std::size_t head, std::size_t tail)>& width)
{
    // The whole text is measured first, as head = length and tail = 0, so a text that fits is
    // returned uncut.
    if (length == 0 || width(length, 0) <= maxWidth)
        return { length, 0, false };
    // The widths grow with the characters kept: the longest fitting cut is found by halving.
    std::size_t low = 0; // characters kept that fit
    std::size_t high = length; // characters kept that do not
    // An odd character goes to the head: 5 kept are split into 3 and 2.
    const auto split = [](std::size_t kept) { return std::pair { kept - kept / 2, kept / 2 }; };
    // With length 10 and room for 6, mid runs 5, 7, 6 and ends at low = 6. If nothing fits, low
    // stays 0 and both parts are empty.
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

std::string VisibleText(std::string_view cp1252)
{
    std::string shown;
    shown.reserve(cp1252.size());
    for (const char c : cp1252) {
        // Unsigned, because a plain char may be negative from 0x80 up and would fail the range
        // check below.
        const auto byte = static_cast<unsigned char>(c);
        const bool unassigned = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (byte >= 0x20 && byte != 0x7F && !unassigned) {
            shown.push_back(c);
            continue;
        }
        switch (byte) {
        case '\t':
            shown += "\\t";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
        }
    }
    return shown;
}

int PointsToPixels(int points)
{
    return MulDiv(points, kDesignedPixelsPerInch, kPointsPerInch);
}

// Rounds back to whole points: 8 points become 11 pixels, and 11 pixels (8.25 points) become 8
// again.
int PixelsToPoints(int pixels)
{
    return MulDiv(pixels, kPointsPerInch, kDesignedPixelsPerInch);
}

} // namespace Dialogs
