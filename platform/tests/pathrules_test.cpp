// SPDX-License-Identifier: MIT
// The rules of names, paths and lines that both back ends share: one table each, run on
// both systems.
#include "direnum.h"
#include "drivepath.h"
#include "fileops.h"
#include "hostpath.h"
#include "textlines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Platform;

TEST(MatchesMask, WindowsWildcards)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    const Case cases[] = {
        { "anything", "*.*", true }, { "no_dot", "*.*", true }, { ".hidden", "*", true },
        { "a{b}.uni", "*.uni", true }, { "A{B}.UNI", "*.uni", true }, { "a.uni.bak", "*.uni", false },
        { "a.unix", "*.uni", false }, { "uni", "*.uni", false }, { ".uni", "*.uni", true },
        { "x.jpg", "?.jpg", true }, { "xy.jpg", "?.jpg", false }, { "abcabd", "*abd", true },
        { "aaaaaaaaaaaaaaaaaaab", "*a*a*a*a*b", true },
        { "\xc4rger.uni", "\xe4*.uni", false }, // only ASCII letters fold
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(SplitLines, EndsAtCrLfOrCrLf)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "", {} },
        { "one", { "one" } },
        { "a\r\nb\r\n", { "a", "b" } },
        { "a\nb", { "a", "b" } },
        { "a\rb\r", { "a", "b" } },
        { "a\r\r\nb", { "a", "", "b" } },
        { "\n\n", { "", "" } },
        { "a\n\rb", { "a", "", "b" } }, // LF CR is two line ends
        { "tab\there", { "tab\there" } },
        // Line ends before, inside and after eight-byte words; control bytes other than CR
        // and LF, and bytes whose low seven bits are CR or LF, are a line's own.
        { "0123456789abcdef\r\n0123456\n", { "0123456789abcdef", "0123456" } },
        { "abcdefgh\x0c\x0b\x0e\x01ijklmnop\rq", { "abcdefgh\x0c\x0b\x0e\x01ijklmnop", "q" } },
        { "\x8d\x8a\x8d\x8a\x8d\x8a\x8d\x8a\x8d\nx", { "\x8d\x8a\x8d\x8a\x8d\x8a\x8d\x8a\x8d", "x" } },
        { "1234567\r\n12345678\r\n", { "1234567", "12345678" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(TTextLines(c.text).Strings(), c.lines) << testing::PrintToString(c.text);
    }
}

// Lines are spans of one buffer: a TAB mark changes what is saved, never what is read, and
// a copy erases and marks its own lines while it shares the bytes.
TEST(TextLines, MarksAndErasesPerCopyAndSavesCrLf)
{
    TTextLines lines(std::string("a\tb\nkeep\r\n\tlast"));
    const TTextLines before = lines;
    lines.BlankTabs(0);
    lines.BlankTabs(2);
    lines.Erase(1, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a\tb");
    EXPECT_EQ(lines.Saved(0), "a b");
    EXPECT_EQ(lines.JoinCrLf(), "a b\r\n last\r\n");
    EXPECT_EQ(before.Strings(), (std::vector<std::string> { "a\tb", "keep", "\tlast" }));
    EXPECT_EQ(before.Bytes(), lines.Bytes());
    lines.Erase(1, 99); // past the end: up to the end
    EXPECT_EQ(lines.Strings(), (std::vector<std::string> { "a b" }));
}

TEST(SplitDrivePath, OnlyAbsoluteDrivePathsNameSomething)
{
    struct Case {
        const char* path;
        std::optional<std::vector<std::string>> names; // nothing: the path names nothing
        char drive = 'c';
    };
    const Case cases[] = {
        { "C:\\Programme\\Plansmith", std::vector<std::string> { "Programme", "Plansmith" } },
        { "c:/a//b\\", std::vector<std::string> { "a", "b" } },
        { "D:\\", std::vector<std::string> {}, 'd' },
        { "C:", std::nullopt }, // the drive's current folder
        { "C:Programme", std::nullopt },
        { "Programme\\Plansmith", std::nullopt },
        { "\\\\server\\share\\x", std::nullopt },
        { "", std::nullopt },
        { "1:\\x", std::nullopt },
        { "C:\\a\\..\\b", std::nullopt }, // never out of its folder
        { "C:\\a\\.\\b", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto split = SplitDrivePath(c.path);
        ASSERT_EQ(split.has_value(), c.names.has_value()) << c.path;
        if (!split)
            continue;
        EXPECT_EQ(split->Drive, c.drive) << c.path;
        EXPECT_EQ(std::vector<std::string>(split->Names.begin(), split->Names.end()), *c.names) << c.path;
    }
}

TEST(HostPath, NamesOnDiskRoundTripAsUtf8)
{
    for (const char* name : { "plain.jpg",
             "M\xc3\xb6"
             "bel.uni",
             "\xe4\xb8\xad.bmp" }) {
        EXPECT_EQ(Utf8FromPath(PathFromUtf8(name)), name);
        EXPECT_EQ(JoinHostPath(PathFromUtf8("dir"), name).filename(), PathFromUtf8(name));
    }
}
