// SPDX-License-Identifier: MIT
#include "unifieddiff.h"

#include <algorithm>
#include <cstdint>

namespace Cli {

namespace {

using TOp = TDiffLine::TOp;

// Myers' greedy forward search on a[0..n) and b[0..m); false when more than maxD edits
// are needed. The kept V rows give the path back.
bool Myers(const std::vector<std::string>& a, std::size_t aStart, std::size_t n,
    const std::vector<std::string>& b, std::size_t bStart, std::size_t m, std::size_t maxD,
    std::vector<TDiffLine>& out)
{
    // Signed, because the diagonals k = x - y run below zero.
    const auto N = static_cast<std::int64_t>(n);
    const auto M = static_cast<std::int64_t>(m);
    // N + M edits always suffice: remove every old line, then add every new one.
    const std::int64_t limit = std::min<std::int64_t>(N + M, static_cast<std::int64_t>(maxD));
    const std::int64_t offset = limit + 1;
    // v[offset + k] is the furthest x reached on diagonal k. Diagonals -limit - 1 to limit + 1
    // have a cell, so reading k - 1 and k + 1 stays inside. The zero at k = 1 makes round 0 start
    // at x = 0, y = 0.
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * limit + 3), 0);
    std::vector<std::vector<std::int64_t>> trace;
    std::int64_t found = -1;
    for (std::int64_t d = 0; d <= limit && found < 0; ++d) {
        // Row d is the state before round d, which is what the way back needs to repeat that
        // round's choices.
        trace.push_back(v);
        // After d edits k has the parity of d, so a round reads only cells of the round before and
        // never one it has just written.
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x;
            // An added line comes down from k + 1 and keeps x; a removed one comes from k - 1 and
            // takes x one further. The outermost diagonals have one possible source, and a tie
            // goes to the removal.
            if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                x = v[offset + k + 1];
            else
                x = v[offset + k - 1] + 1;
            std::int64_t y = x - k;
            // Common lines cost no edit. An edit step can carry x past N or y past M, so the
            // bounds are tested before the lines are read.
            while (x < N && y < M && a[aStart + x] == b[bStart + y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= N && y >= M) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;

    // Back from the end through the kept rows.
    std::vector<TDiffLine> reversed;
    std::int64_t x = N;
    std::int64_t y = M;
    for (std::int64_t d = found; d > 0; --d) {
        const std::vector<std::int64_t>& row = trace[static_cast<std::size_t>(d)];
        const std::int64_t k = x - y;
        // The same test on the same values as in the search, so it finds the edit that led here.
        const bool down = k == -d || (k != d && row[offset + k - 1] < row[offset + k + 1]);
        const std::int64_t prevK = down ? k + 1 : k - 1;
        const std::int64_t prevX = row[offset + prevK];
        const std::int64_t prevY = prevX - prevK;
        // The common lines followed that edit, so going backwards they come first. For old {A, B}
        // and new {B}, it steps from (2, 1) to (1, 0) as Same, then removes A.
        while (x > prevX && y > prevY) {
            --x;
            --y;
            reversed.push_back(
                { TOp::Same, aStart + static_cast<std::size_t>(x), bStart + static_cast<std::size_t>(y) });
        }
        if (down)
            reversed.push_back({ TOp::Added, 0, bStart + static_cast<std::size_t>(--y) });
        else
            reversed.push_back({ TOp::Removed, aStart + static_cast<std::size_t>(--x), 0 });
    }
    // What remains is the run of common lines that round 0 followed before the first edit.
    while (x > 0 && y > 0) {
        --x;
        --y;
        reversed.push_back(
            { TOp::Same, aStart + static_cast<std::size_t>(x), bStart + static_cast<std::size_t>(y) });
    }
    // Appended behind what the caller already put in; a failed search returns earlier and leaves
    // out untouched.
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
    return true;
}

} // namespace

// Peels off the common head and tail so that Myers searches only the middle. Same and Removed
// entries read in order give oldLines, Same and Added ones give newLines, also when the search
// gives up.
std::vector<TDiffLine> DiffLines(const std::vector<std::string>& oldLines,
    const std::vector<std::string>& newLines, std::size_t maxDifferences)
{
    std::vector<TDiffLine> script;
    std::size_t head = 0;
    while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head])
        ++head;
    std::size_t tail = 0;
    // Bounded by what the head left over, so no line counts twice: for {x, x} against {x} the head
    // takes one, the tail none, and newMiddle is 0 instead of wrapping around.
    while (tail < oldLines.size() - head && tail < newLines.size() - head
        && oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail])
        ++tail;
    for (std::size_t i = 0; i < head; ++i)
        script.push_back({ TOp::Same, i, i });
    const std::size_t oldMiddle = oldLines.size() - head - tail;
    const std::size_t newMiddle = newLines.size() - head - tail;
    if (!Myers(oldLines, head, oldMiddle, newLines, head, newMiddle, maxDifferences, script)) {
        for (std::size_t i = 0; i < oldMiddle; ++i)
            script.push_back({ TOp::Removed, head + i, 0 });
        for (std::size_t i = 0; i < newMiddle; ++i)
            script.push_back({ TOp::Added, 0, head + i });
    }
    // Tail lines pair up from the end: with 40 old and 34 new lines and a tail of 24, old index 16
    // goes with new index 10.
    for (std::size_t i = 0; i < tail; ++i)
        script.push_back({ TOp::Same, oldLines.size() - tail + i, newLines.size() - tail + i });
    return script;
}

std::string UnifiedDiff(const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
    const std::string& oldLabel, const std::string& newLabel, std::size_t context)
{
    const std::vector<TDiffLine> script = DiffLines(oldLines, newLines);
    // Positions in the script, not line numbers of either version.
    std::vector<std::size_t> changes;
    for (std::size_t i = 0; i < script.size(); ++i)
        if (script[i].Op != TOp::Same)
            changes.push_back(i);
    if (changes.empty())
        return {};

    std::string text = "--- " + oldLabel + "\n+++ " + newLabel + "\n";
    // Lines of each version before script[at]: advanced as the hunks go.
    std::size_t at = 0;
    std::size_t oldBefore = 0;
    std::size_t newBefore = 0;
    std::size_t c = 0;
    while (c < changes.size()) {
        // Changes with at most two contexts of common lines between them share a hunk.
        std::size_t last = c;
        while (last + 1 < changes.size() && changes[last + 1] - changes[last] - 1 <= 2 * context)
            ++last;
        // The sizes are unsigned, so a change nearer the top than context starts at 0 instead of
        // wrapping.
        const std::size_t start = changes[c] >= context ? changes[c] - context : 0;
        const std::size_t end = std::min(script.size(), changes[last] + 1 + context);
        // at stops at the hunk's start, so the next round first counts this hunk's lines and then
        // the common ones skipped between the two.
        for (; at < start; ++at) {
            oldBefore += script[at].Op != TOp::Added;
            newBefore += script[at].Op != TOp::Removed;
        }
        std::size_t oldCount = 0;
        std::size_t newCount = 0;
        std::string body;
        for (std::size_t j = start; j < end; ++j) {
            const TDiffLine& line = script[j];
            oldCount += line.Op != TOp::Added;
            newCount += line.Op != TOp::Removed;
            body += line.Op == TOp::Same ? ' ' : line.Op == TOp::Removed ? '-' : '+';
            body += line.Op == TOp::Added ? newLines[line.NewIndex] : oldLines[line.OldIndex];
            body += '\n';
        }
        // diff -u: a side's first line number, 1-based; an empty side names the line
        // before it; ",count" left out for one line.
        const auto range = [](std::size_t before, std::size_t count) {
            return std::to_string(count == 0 ? before : before + 1)
                + (count == 1 ? std::string() : "," + std::to_string(count));
        };
        text += "@@ -" + range(oldBefore, oldCount) + " +" + range(newBefore, newCount) + " @@\n" + body;
        c = last + 1;
    }
    return text;
}

} // namespace Cli
