// SPDX-License-Identifier: MIT
// RemoveBlock and the block collection, on script files in memory.

#include "scriptscan.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// Plain string lists, so a test compares order and repeated names exactly and not just membership.
struct TResult {
    Strings Lines, Surfaces, Jpegs, Bmps, Previews;
    bool DeleteScriptFile = false;
    bool LinesChanged = false;
    Removal::TRemainingNames Remaining;
};

// Runs the removal as the scan does: at the header the scan's own test finds.
TResult Remove(Strings lines, const std::string& blockName)
{
    TResult r;
    Removal::TAssetLists lists;
    // Seeded so that every expectation on Previews also shows the old content is gone: it is
    // replaced when a block is removed and emptied when nothing is.
    lists.Previews = { "stale" };
    Platform::TTextLines text(lines);
    const int header = Removal::FindItemHeader(text, blockName);
    // A non-fatal check, because a fatal gtest assertion cannot be used in a function that returns
    // a value.
    EXPECT_GE(header, 0) << "no header for " << blockName;
    const Removal::TRemoveResult removal = Removal::RemoveBlock(blockName, text, lists, header, &r.Remaining);
    r.DeleteScriptFile = removal.DeleteScriptFile;
    r.LinesChanged = removal.LinesChanged;
    // Read only after the call, since RemoveBlock edits the text in place.
    r.Lines = text.Strings();
    r.Surfaces = lists.Surfaces.Strings();
    r.Jpegs = lists.Jpegs.Strings();
    r.Bmps = lists.Bmps.Strings();
    r.Previews = std::move(lists.Previews);
    return r;
}

// A block takes two lines more than its body, which the line counts and ranges below rely on. The
// name goes in as given, so a leading tab ends up after "function ".
Strings Block(const std::string& name, const Strings& body, const std::string& end = "furnend()")
{
    Strings lines { "function " + name + "()" };
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back(end);
    return lines;
}

Strings Join(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The surface carries no extension and the texture may lack one: "a.jpg" is expected among the
// JPEGs, "b" as "b.bmp", and surface "s1" as "s1.srf".
std::string Tex(const std::string& texture, const std::string& surface)
{
    return "__furntex(\"" + texture + "\"),\"" + surface + "\",0);";
}

TEST(FindItemHeaderTest, MatchesOnlyTheItemsHeader)
{
    struct TCase {
        std::string Line;
        bool Matches;
    };
    // Case and extra blanks do not matter and both the furn and serv prefixes count, but the name
    // must run right up to its bracket, with only blanks between, and nothing but blanks may stand
    // before "function".
    const TCase cases[] = {
        { "function furnSessel()", true },
        { "  FUNCTION\t FurnSESSEL  (a)", true },
        { "function servsessel(", true },
        { "functionfurnsessel()", true }, // found here, though not collected as a block
        { "function furnsesselX()", false },
        { "function furnsessel", false },
        { "local function furnsessel()", false },
        { "function furnsessel x()", false },
    };
    // The "x" in front puts the candidate at index 1, so a match has to return that line's index
    // and not merely something non-negative.
    for (const auto& c : cases)
        EXPECT_EQ(Removal::FindItemHeader({ "x", c.Line }, "Sessel") == 1, c.Matches) << c.Line;
}

TEST(CollectBlocksTest, CollectsAdjacentBlocksAndTurnsTabsOutsideBodies)
{
    Platform::TTextLines lines = Join(
        { { "a\tb" }, Block("furnA", { "\tx" }), Block("\tservB", {}), { "func\ttion furnC()", "last\t" } });
    // The collection also rewrites the lines it is given, which is why they are compared again at
    // the end.
    const auto blocks = Removal::CollectBlocks(lines);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].FirstLine, 1);
    // EndLine is one past the "furnend()" at index 3, so an adjacent block starts at exactly this
    // index.
    EXPECT_EQ(blocks[0].EndLine, 4);
    EXPECT_EQ(blocks[1].HeaderName, "servb");
    EXPECT_EQ(blocks[1].FirstLine, 4);
    // Each tab turned becomes one blank, hence two in "function  servB()". The tabs in the body
    // and on the last line stay, and "func tion" opens no block.
    EXPECT_EQ(lines.Strings(),
        (Strings { "a b", "function furnA()", "\tx", "furnend()", "function  servB()", "furnend()",
            "func tion furnC()", "last\t" }));
}

TEST(RemoveBlockTest, SingleBlockMarksTheFileForDeletion)
{
    const auto r = Remove(Block("furnItem", { Tex("a.jpg", "s1"), Tex("b", "s2") }), "item");
    EXPECT_TRUE(r.DeleteScriptFile);
    // The whole file goes, so its lines count as unchanged, yet the names in the block are still
    // collected for deletion.
    EXPECT_FALSE(r.LinesChanged);
    EXPECT_EQ(r.Jpegs, Strings { "a.jpg" });
    EXPECT_EQ(r.Bmps, Strings { "b.bmp" });
    EXPECT_EQ(r.Surfaces, (Strings { "s1.srf", "s2.srf" }));
    EXPECT_EQ(r.Previews, Strings { "__fdlg_item" });
}

TEST(RemoveBlockTest, SharedTextureStaysAndOwnTextureIsListedPerMention)
{
    // Texture and surface are judged separately: shared.jpg stays because furnOther names it,
    // while "own" on the same line is listed. In the next line it is the reverse, as furnOther
    // uses surface "x".
    const auto r = Remove(
        Join({ Block("furnOther", { Tex("shared.jpg", "x") }),
            Block("furnItem", { Tex("shared.jpg", "own"), Tex("own.jpg", "x"), Tex("own.jpg", "own") }) }),
        "item");
    EXPECT_EQ(r.Jpegs, (Strings { "own.jpg", "own.jpg" }));
    EXPECT_EQ(r.Surfaces, (Strings { "own.srf", "own.srf" }));
    EXPECT_EQ(r.Lines, Block("furnOther", { Tex("shared.jpg", "x") }));
}

TEST(RemoveBlockTest, FurnAndServBlocksOfOneItemBothGo)
{
    const auto r = Remove(Join({ Block("furnItem", { Tex("f", "fs") }), Block("furnOther", {}),
                              Block("servItem", { Tex("s.jpg", "ss") }) }),
        "Item");
    EXPECT_EQ(r.Lines, Block("furnOther", {}));
    EXPECT_EQ(r.Bmps, Strings { "f.bmp" });
    EXPECT_EQ(r.Jpegs, Strings { "s.jpg" });
    EXPECT_EQ(r.Surfaces, (Strings { "fs.srf", "ss.srf" }));
    // One entry per removed block, in lower case although the item was asked for as "Item".
    EXPECT_EQ(r.Previews, (Strings { "__fdlg_item", "__fdlg_item" }));
}

// Regression: ranges were recorded on the lines as loaded, and removing the first block
// moved the second one's, so a neighbour's lines went instead.
TEST(RemoveBlockTest, SeveralBlocksOfTheItemRemoveTheirOwnLines)
{
    const auto r = Remove(Join({ Block("furnItem", { "1" }), Block("furnA", { "a" }),
                              Block("furnItem", { "2", "3" }), Block("furnB", { "b" }), { "tail" } }),
        "item");
    EXPECT_EQ(r.Lines, Join({ Block("furnA", { "a" }), Block("furnB", { "b" }), { "tail" } }));
}

TEST(RemoveBlockTest, UnterminatedLastBlockGoesToTheEndWithoutNames)
{
    const auto r = Remove(
        Join({ Block("furnOther", { Tex("o", "o") }), { "function furnItem()", Tex("i", "i"), "x" } }),
        "item");
    EXPECT_EQ(r.Lines, Block("furnOther", { Tex("o", "o") }));
    EXPECT_TRUE(r.LinesChanged);
    // Nothing else uses "i", yet it is not listed: without an end line the block's names are not
    // collected, only the preview.
    EXPECT_TRUE(r.Bmps.empty());
    EXPECT_TRUE(r.Surfaces.empty());
    EXPECT_EQ(r.Previews, Strings { "__fdlg_item" });
}

TEST(RemoveBlockTest, LongerNameIsAnotherItemAndProtectsItsNames)
{
    // Names are compared whole, so furnItemX is a block that stays, and its "t" and "s" are kept
    // out of the lists.
    const auto r = Remove(
        Join({ Block("furnItemX", { Tex("t", "s") }), Block("furnItem", { Tex("t", "s"), Tex("u", "v") }) }),
        "item");
    EXPECT_EQ(r.Bmps, Strings { "u.bmp" });
    EXPECT_EQ(r.Surfaces, Strings { "v.srf" });
    EXPECT_EQ(r.Lines, Block("furnItemX", { Tex("t", "s") }));
}

TEST(RemoveBlockTest, HeaderFoundButNoBlockCarriesTheNameChangesNothing)
{
    // A blank in the block name: the header matches, the stored name has no blank.
    const Strings lines = Join({ Block("furnA", {}), { "function furnmy item()", "furnend()" } });
    const auto r = Remove(lines, "my item");
    EXPECT_FALSE(r.LinesChanged);
    EXPECT_FALSE(r.DeleteScriptFile);
    EXPECT_TRUE(r.Previews.empty());
    EXPECT_EQ(r.Lines, lines);
}

// Regression: with one collected block the file was deleted without looking at the block,
// so a header the collection did not see destroyed another item's block.
TEST(RemoveBlockTest, OneBlockOfAnotherItemKeepsTheFile)
{
    const Strings other = Block("furnOther", { Tex("o.jpg", "o") });
    // In each case the header search succeeds while furnOther is the only block collected.
    const Strings cases[] = {
        Join({ other, { "function furnItem()" } }), // header on the last line
        Join({ other, { "functionfurnItem()", "furnend()", "x" } }), // no blank after "function"
        { "function furnOther()", "function furnItem()", Tex("o", "o"), "furnend()", "x" }, // inside its body
    };
    for (const auto& lines : cases) {
        const auto r = Remove(lines, "item");
        EXPECT_FALSE(r.DeleteScriptFile) << lines[1];
        EXPECT_FALSE(r.LinesChanged);
        EXPECT_TRUE(r.Surfaces.empty() && r.Jpegs.empty() && r.Bmps.empty() && r.Previews.empty());
        EXPECT_EQ(r.Lines, lines);
        EXPECT_FALSE(r.Remaining.Empty()) << "the block that stays is counted";
    }
}

// Regression: a table of 100 blocks dropped the rest, which then could neither be removed
// nor protect their names.
TEST(RemoveBlockTest, BlocksBeyondAHundredAreHandled)
{
    Strings lines;
    for (int i = 0; i < 120; ++i)
        lines = Join({ lines, Block("furnB" + std::to_string(i), { Tex("t" + std::to_string(i), "s") }) });
    // "t110" belongs to a block past the hundredth, so it stays off the list only if that block
    // was collected too.
    lines = Join({ lines, Block("furnItem", { Tex("t110", "s"), Tex("mine", "mine") }), { "end" } });
    const auto r = Remove(lines, "item");
    EXPECT_TRUE(r.LinesChanged);
    // The 120 other blocks of three lines each and the closing "end" make 361; only the item's
    // four lines are gone.
    EXPECT_EQ(r.Lines.size(), 120u * 3 + 1);
    EXPECT_EQ(r.Bmps, Strings { "mine.bmp" });
    EXPECT_EQ(r.Surfaces, Strings { "mine.srf" });
}

} // namespace
