// SPDX-License-Identifier: MIT
#include "unifieddiff.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

using namespace Cli;

namespace {

std::vector<std::string> Numbered(int count, const char* stem = "line ")
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(stem + std::to_string(i));
    return lines;
}

// diff -u of the same two files, its two label lines left out.
std::string SystemDiff(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    QTemporaryDir dir;
    for (const auto& [name, lines] : { std::pair { "a", &a }, std::pair { "b", &b } }) {
        std::ofstream file(dir.filePath(name).toStdString(), std::ios::binary);
        for (const std::string& line : *lines)
            file << line << '\n';
    }
    QProcess diff;
    diff.start("diff", { "-u", dir.filePath("a"), dir.filePath("b") });
    diff.waitForFinished();
    std::string text = diff.readAllStandardOutput().toStdString();
    // The label lines hold temporary paths and file times, which could not match. Equal files
    // print nothing, hence the test for empty.
    for (int i = 0; i < 2 && !text.empty(); ++i)
        text.erase(0, text.find('\n') + 1);
    return text;
}

std::string Body(const std::string& diff)
{
    std::string text = diff;
    for (int i = 0; i < 2 && !text.empty(); ++i)
        text.erase(0, text.find('\n') + 1);
    return text;
}

} // namespace

TEST(UnifiedDiff, EqualVersionsGiveNothing)
{
    EXPECT_EQ(UnifiedDiff(Numbered(5), Numbered(5), "a", "b"), "");
    EXPECT_EQ(UnifiedDiff({}, {}, "a", "b"), "");
}

TEST(UnifiedDiff, AgreesWithDiffU)
{
    const std::vector<std::string> base = Numbered(40);
    // Each range is half-open, from included and to left out.
    auto without = [&](std::initializer_list<std::pair<int, int>> ranges) {
        std::vector<std::string> lines;
        for (int i = 0; i < static_cast<int>(base.size()); ++i) {
            bool cut = false;
            for (const auto& [from, to] : ranges)
                cut = cut || (i >= from && i < to);
            if (!cut)
                lines.push_back(base[i]);
        }
        return lines;
    };
    std::vector<std::string> retabbed = without({ { 10, 16 } });
    retabbed[0] = "line 1 changed";
    std::vector<std::string> oneLeft = { "only" };
    // With three context lines, the close blocks have four common lines between them (indexes 12
    // to 15) and share a hunk, while the far ones have 24 and get two. The last two cases reach
    // the special range forms "+0,0" and "+1".
    const struct {
        const char* name;
        std::vector<std::string> newLines;
    } cases[] = {
        { "a block cut in the middle", without({ { 10, 16 } }) },
        { "a block at the start", without({ { 0, 5 } }) },
        { "a block at the end", without({ { 34, 40 } }) },
        { "two blocks far apart", without({ { 3, 6 }, { 30, 33 } }) },
        { "two blocks close together", without({ { 10, 12 }, { 16, 18 } }) },
        { "a changed line and a cut block", retabbed },
        { "everything gone", {} },
        { "all replaced", oneLeft },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(UnifiedDiff(base, c.newLines, "a", "b")), SystemDiff(base, c.newLines)) << c.name;
}

TEST(UnifiedDiff, PastTheLimitTheMiddleIsReplacedWhole)
{
    const std::vector<std::string> a = Numbered(50, "a");
    const std::vector<std::string> b = Numbered(50, "b");
    const std::vector<TDiffLine> script = DiffLines(a, b, 10);
    ASSERT_EQ(script.size(), 100u);
    EXPECT_EQ(script.front().Op, TDiffLine::TOp::Removed);
    EXPECT_EQ(script.back().Op, TDiffLine::TOp::Added);
}
