// SPDX-License-Identifier: MIT
#include "prefixfixture.h"
#include "previewlookup.h"

#include "textutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace Catalogue;
using TestSupport::TPrefixFixture;

namespace {

// Tests the preview search from the single file name up to the lookup for several items at once.
// Each test builds a small directory tree in a TPrefixFixture and compares the Windows path
// returned, or an empty string for no match. Where the answer depends on the file system's
// enumeration order, or on random trees, the expected path comes from a simpler reference search
// here instead of a literal. Those references restate the search rules, so a change of rule has to
// be made in them as well.
constexpr const char* kSessel = "__fdlg_sessel";
// The closing backslash is needed: the search appends relative paths directly to this text, and so
// do the expected values below.
constexpr const char* kJpgDir = "C:\\Agency\\JPG\\";

struct TNameCase {
    const char* FileName;
    bool Matches;
};

class PreviewNameTest : public ::testing::TestWithParam<TNameCase> { };

TEST_P(PreviewNameTest, PrefixFullStopAndPictureExtension)
{
    EXPECT_EQ(MatchesPreviewName(GetParam().FileName, kSessel), GetParam().Matches) << GetParam().FileName;
}

// Only the start and the end of a name count, so "__fdlg_sessel.alt.bmp" matches.
// "__fdlg_sessel2.jpg" fails because the prefix must be followed at once by a full stop, and
// "__fdlg_sessel.jpg.txt" because of its ending.
INSTANTIATE_TEST_SUITE_P(Sessel, PreviewNameTest,
    ::testing::Values(TNameCase { "__fdlg_sessel.jpg", true }, TNameCase { "__FDLG_Sessel.JPG", true },
        TNameCase { "__fdlg_sessel.BMP", true }, TNameCase { "__fdlg_sessel.alt.bmp", true },
        TNameCase { "__fdlg_sessel.", false }, TNameCase { "__fdlg_sessel2.jpg", false },
        TNameCase { "__fdlg_sessel.png", false }, TNameCase { "__fdlg_sessel.jpeg", false },
        TNameCase { "x__fdlg_sessel.jpg", false }, TNameCase { "__fdlg_sessel", false },
        TNameCase { "__fdlg_sessel.jpg.txt", false }, TNameCase { "__fdlg_sesse.jpg", false }));

TEST(PreviewPrefix, LowerCasesAsciiOnly)
{
    EXPECT_EQ(PreviewPrefix("Sessel"), "__fdlg_sessel");
    // The byte \xdc (Ü) stays as it is, while the ASCII letters around it are lowered.
    EXPECT_EQ(PreviewPrefix("ST\xdcHLE"), "__fdlg_st\xdchle");
}

// The first match in the enumeration's own depth-first order, found independently with
// std::filesystem (which reads the directories in the same order).
std::filesystem::path FirstMatchByReference(const std::filesystem::path& root, std::string_view prefix)
{
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
        const std::string name = it->path().filename().string();
        // is_directory() follows links, so a link to a directory has to be ruled out separately.
        // Real directories stay in this branch and are not matched by name, even if they are
        // called like a picture.
        if (it->is_directory() && !it->is_symlink()) {
            // Only the descent into this one directory is cancelled; the iteration goes on with
            // its siblings.
            if (name.find('.') != std::string::npos)
                it.disable_recursion_pending();
        } else if (MatchesPreviewName(name, prefix)) {
            return it->path();
        }
    }
    return {};
}

TEST(FindPreviewFile, ReturnsTheFirstMatchOfTheDepthFirstWalk)
{
    TPrefixFixture fixture;
    // Matches lie at several depths and in several branches. Which one comes first depends on the
    // enumeration order, so the expected path is computed below and not written out.
    fixture.Write("Agency/JPG/Holz/Eiche/__fdlg_sessel.jpg");
    fixture.Write("Agency/JPG/Holz/__FDLG_Sessel.JPG");
    fixture.Write("Agency/JPG/Metall/__fdlg_sessel.bmp");
    fixture.Write("Agency/JPG/__fdlg_sessel.alt.jpg");
    fixture.Write("Agency/JPG/Stoff/Rot/Hell/__fdlg_sessel.jpg");
    // Twenty folders without a match: a walk that enters one of them must come back out and carry
    // on.
    for (int i = 0; i < 20; ++i)
        fixture.Write("Agency/JPG/Dir" + std::to_string(i) + "/other" + std::to_string(i) + ".jpg");

    const auto expected = FirstMatchByReference(fixture.Host("Agency/JPG"), kSessel);
    const std::string relative = std::filesystem::relative(expected, fixture.Host("Agency/JPG")).string();
    std::string windowsRelative = relative;
    // The reference yields a host path with forward slashes, while the search returns a Windows
    // path.
    std::replace(windowsRelative.begin(), windowsRelative.end(), '/', '\\');
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), kJpgDir, kSessel), kJpgDir + windowsRelative);
}

TEST(FindPreviewFile, SkipsDirectoriesWithAFullStopAndKeepsTheNamesCase)
{
    TPrefixFixture fixture;
    fixture.Write("Agency/JPG/Holz.alt/__fdlg_sessel.jpg");
    // The only match lies below "Holz.alt", whose full stop keeps the walk out, so nothing is
    // found until the same picture also exists below "Holz".
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), kJpgDir, kSessel), "");

    fixture.Write("Agency/JPG/Holz/__FDlg_Sessel.Jpg");
    // The directory is given in another case: the result is built on it as given.
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), "c:\\agency\\jpg\\", kSessel),
        "c:\\agency\\jpg\\Holz\\__FDlg_Sessel.Jpg");
}

TEST(FindPreviewFile, FindsABmpInTheJpgTree)
{
    TPrefixFixture fixture;
    // The extension is not tied to the tree: a .bmp below JPG counts as well.
    fixture.Write("Agency/JPG/__fdlg_sessel.bmp");
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), kJpgDir, kSessel), "C:\\Agency\\JPG\\__fdlg_sessel.bmp");
}

TEST(FindPreviewFile, FoldsOnlyAsciiLetters)
{
#ifdef _WIN32
    GTEST_SKIP() << "NTFS holds the two names as one file";
#endif
    TPrefixFixture fixture;
    fixture.Write("Agency/JPG/__fdlg_st\u00fchle.jpg"); // ü: not the lower case of Ü here
    // The prefix keeps the capital Ü as the byte \xdc, so the file with the small ü must not
    // match. Once the file with the capital exists it is found, and the result spells its Ü as
    // that same single byte.
    const std::string prefix = PreviewPrefix("ST\xdcHLE");
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), kJpgDir, prefix), "");
    fixture.Write("Agency/JPG/__fdlg_st\u00dchle.jpg");
    EXPECT_EQ(
        FindPreviewFile(fixture.FileSystem(), kJpgDir, prefix), "C:\\Agency\\JPG\\__fdlg_st\xdchle.jpg");
}

TEST(FindPreviewFile, NeverFollowsLinks)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine makes no links; the Win32 back end's table covers reparse points";
#endif
    TPrefixFixture fixture;
    fixture.Write("Elsewhere/__fdlg_sessel.jpg");
    fixture.MakeDir("Agency/JPG");
    // "Away" leads to a folder with a matching picture, so following it would give a result.
    // "Loop" points back at the JPG folder itself, and a walk that followed it would keep meeting
    // the same folder.
    std::filesystem::create_directory_symlink(fixture.Host("Elsewhere"), fixture.Host("Agency/JPG/Away"));
    std::filesystem::create_directory_symlink(".", fixture.Host("Agency/JPG/Loop"));
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), kJpgDir, kSessel), "");
}

TEST(FindPreviewFile, MissingTreeOrEmptyDirectoryFindsNothing)
{
    TPrefixFixture fixture;
    fixture.Write("__fdlg_sessel.jpg"); // in C:\ itself: must not be reached through ""
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), kJpgDir, kSessel), "");
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), "", kSessel), "");
    // A path without a drive finds nothing either, just like the missing tree and the empty text
    // above.
    EXPECT_EQ(FindPreviewFile(fixture.FileSystem(), "JPG\\", kSessel), "");
}

struct TServCase {
    const char* Name;
    bool Furniture;
    std::vector<const char*> Files; // below C:\Agency
    // An empty text means that no preview is expected.
    const char* Expected; // below C:\Agency
};

class ServOrderTest : public ::testing::TestWithParam<TServCase> { };

TEST_P(ServOrderTest, SearchesTheServRestFirstForFurnitureOnly)
{
    TPrefixFixture fixture;
    fixture.MakeDir("Agency/JPG");
    fixture.MakeDir("Agency/BMP");
    for (const char* file : GetParam().Files)
        fixture.Write(std::string("Agency/") + file);
    // The block name is "servTisch", without the ":1". The furniture rule therefore searches for
    // "__fdlg_tisch" first and then "__fdlg_servtisch".
    TMoebelItem item("servTisch:1", "Tisch");
    // The first character tells whether a file is expected; without this test the "Nothing" case
    // would expect the bare directory path.
    const std::string expected
        = *GetParam().Expected ? std::string("C:\\Agency\\") + GetParam().Expected : "";
    EXPECT_EQ(LookupPreview(fixture.FileSystem(), "C:\\Agency\\", item, GetParam().Furniture), expected);
    // The path must be stored in the item too, not just returned.
    EXPECT_EQ(item.PreviewFile(), expected);
}

// The prefix outranks the tree: "__fdlg_tisch.bmp" below BMP wins over "__fdlg_servtisch.jpg"
// below JPG. Within one prefix JPG comes before BMP. Without the furniture rule "__fdlg_tisch.jpg"
// is passed over although it exists.
INSTANTIATE_TEST_SUITE_P(Order, ServOrderTest,
    ::testing::Values(TServCase { "RestJpgFirst", true,
                          { "JPG/__fdlg_tisch.jpg", "BMP/__fdlg_tisch.bmp", "JPG/__fdlg_servtisch.jpg" },
                          "JPG\\__fdlg_tisch.jpg" },
        TServCase { "RestBmpBeforeBlockName", true, { "BMP/__fdlg_tisch.bmp", "JPG/__fdlg_servtisch.jpg" },
            "BMP\\__fdlg_tisch.bmp" },
        TServCase { "BlockNameJpg", true, { "JPG/__fdlg_servtisch.jpg", "BMP/__fdlg_servtisch.bmp" },
            "JPG\\__fdlg_servtisch.jpg" },
        TServCase { "BlockNameBmp", true, { "BMP/__fdlg_servtisch.bmp" }, "BMP\\__fdlg_servtisch.bmp" },
        TServCase { "GadgetHasNoServRule", false, { "JPG/__fdlg_tisch.jpg", "BMP/__fdlg_servtisch.bmp" },
            "BMP\\__fdlg_servtisch.bmp" },
        TServCase { "Nothing", true, { "JPG/__fdlg_tisch2.jpg" }, "" }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LookupPreview, ReusesAFoundPathAndRepeatsAFailedSearch)
{
    TPrefixFixture fixture;
    // "Sessel01" does not begin with "serv", so the furniture rule passed as true has no effect
    // and the plain caching is what shows.
    TMoebelItem item("Sessel01", "Sessel");
    EXPECT_EQ(LookupPreview(fixture.FileSystem(), "C:\\Agency\\", item, true), "");

    const auto file = fixture.Write("Agency/BMP/__fdlg_sessel01.bmp");
    EXPECT_EQ(LookupPreview(fixture.FileSystem(), "C:\\Agency\\", item, true),
        "C:\\Agency\\BMP\\__fdlg_sessel01.bmp");

    // Found once, never searched again: a better match or a removed file changes nothing.
    fixture.Write("Agency/JPG/__fdlg_sessel01.jpg");
    std::filesystem::remove(file);
    EXPECT_EQ(LookupPreview(fixture.FileSystem(), "C:\\Agency\\", item, true),
        "C:\\Agency\\BMP\\__fdlg_sessel01.bmp");
}

TEST(LookupPreview, SearchesServItemsAtEveryCall)
{
    TPrefixFixture fixture;
    fixture.Write("Agency/JPG/__fdlg_servtisch.jpg");
    TMoebelItem item("servTisch", "Tisch");
    EXPECT_EQ(LookupPreview(fixture.FileSystem(), "C:\\Agency\\", item, true),
        "C:\\Agency\\JPG\\__fdlg_servtisch.jpg");
    // The item already holds the path of its own picture. The search without "serv" is still made
    // at the second call, and its new match replaces that path.
    fixture.Write("Agency/BMP/__fdlg_tisch.bmp");
    EXPECT_EQ(
        LookupPreview(fixture.FileSystem(), "C:\\Agency\\", item, true), "C:\\Agency\\BMP\\__fdlg_tisch.bmp");

    // As a gadget the cached path stays.
    TMoebelItem gadget("servTisch", "Tisch");
    // "__fdlg_tisch.bmp" still exists from above, so this path would be replaced if the furniture
    // rule applied here.
    gadget.SetPreviewFile("C:\\Agency\\JPG\\__fdlg_servtisch.jpg");
    EXPECT_EQ(LookupPreview(fixture.FileSystem(), "C:\\Agency\\", gadget, false),
        "C:\\Agency\\JPG\\__fdlg_servtisch.jpg");
}

// The lookup as one search after the other: the serv rest in JPG then BMP, then the block
// name in JPG then BMP, each a walk of its own.
std::string LookupOneAfterTheOther(
    const Platform::TFileSystem& fileSystem, std::string_view agencyDir, TMoebelItem& item, bool servRule)
{
    const std::string jpgDir = std::string(agencyDir) + "JPG\\";
    const std::string bmpDir = std::string(agencyDir) + "BMP\\";
    // BMP is searched only when JPG gave nothing.
    auto searchBoth = [&](const std::string& prefix) {
        std::string found = FindPreviewFile(fileSystem, jpgDir, prefix);
        return found.empty() ? FindPreviewFile(fileSystem, bmpDir, prefix) : found;
    };
    // The result is handed to the item even when it is empty, so a path known before does not
    // outlast a failed search without "serv"; the block name is then searched afresh below. A
    // block name of just "serv" leaves nothing after the cut and gives the prefix "__fdlg_".
    if (servRule && Platform::StartsWith(Platform::LowerAscii(item.BlockName()), "serv"))
        item.SetPreviewFile(searchBoth(PreviewPrefix(std::string_view(item.BlockName()).substr(4))));
    // For other items a path known before ends the lookup here without a walk.
    if (item.PreviewFile().empty())
        item.SetPreviewFile(searchBoth(PreviewPrefix(item.BlockName())));
    return item.PreviewFile();
}

TEST(LookupPreviews, GivesWhatTheLookupsOneAfterTheOtherGive)
{
    // The pools mix hits and misses. "tisch.alt" with ".jpg" is still a match for "tisch", ".png"
    // matches nothing, and files below "Stoff.alt/" are out of reach because of the full stop.
    const std::vector<std::string> names { "tisch", "servtisch", "Bank", "servBank", "serv", "tisch.alt" };
    const std::vector<std::string> extensions { ".jpg", ".JPG", ".bmp", ".png", ".alt.jpg" };
    const std::vector<std::string> folders { "", "Holz/", "Holz/Eiche/", "Metall/", "Stoff.alt/", "A/B/C/" };
    int requestsChecked = 0;
    int found = 0;
    for (unsigned seed = 0; seed < 60; ++seed) {
        // Each round's generator is seeded with the round number, so the seed in a failure message
        // tells which round to run again.
        std::mt19937 random(seed);
        auto pick = [&random](const auto& pool) { return pool[random() % pool.size()]; };
        TPrefixFixture fixture;
        // In some rounds a tree is not made here: JPG when the seed is a multiple of 7, BMP when
        // it is a multiple of 5, and so both for 0 and 35. It then exists only if a file written
        // below creates it.
        if (seed % 7 != 0)
            fixture.MakeDir("Agency/JPG");
        if (seed % 5 != 0)
            fixture.MakeDir("Agency/BMP");
        const int files = static_cast<int>(random() % 12);
        for (int i = 0; i < files; ++i) {
            const std::string tree = random() % 2 ? "JPG/" : "BMP/";
            const std::string name = pick(names);
            std::string upper = name;
            // About a third of the names are written in capitals, so the search must fold case to
            // find them.
            if (random() % 3 == 0)
                std::transform(upper.begin(), upper.end(), upper.begin(),
                    [](char c) { return static_cast<char>(std::toupper(c)); });
            fixture.Write("Agency/" + tree + pick(folders) + "__FDlg_" + upper + pick(extensions));
            // Folders that hold no previews between the ones that do.
            fixture.Write("Agency/" + tree + pick(folders) + "fill" + std::to_string(i) + ".jpg");
        }

        // Up to four distinct items, each with or without the serv rule and a path found before.
        const std::vector<std::string> blocks { "servTisch", "Tisch", "servBank:2", "Bank", "serv", "Stuhl" };
        // Both lists receive equal copies of each item. The joint ones go through LookupPreviews
        // and the others through the reference, so neither search sees what the other stored.
        std::vector<TMoebelItem> joint;
        std::vector<TMoebelItem> alone;
        std::vector<bool> servRules;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (random() % 3 == 0)
                continue;
            TMoebelItem item(blocks[b], "text");
            // No file of this name is written, so a result ending in "earlier.jpg" can only be the
            // path set beforehand.
            if (random() % 4 == 0)
                item.SetPreviewFile("C:\\Agency\\JPG\\earlier.jpg");
            joint.push_back(item);
            alone.push_back(item);
            servRules.push_back(random() % 3 != 0);
            if (joint.size() == 4)
                break;
        }
        // The requests point into joint, so they are made only after the last push_back; a later
        // one could move the items and leave the pointers dangling.
        std::vector<TPreviewRequest> requests;
        for (std::size_t i = 0; i < joint.size(); ++i)
            requests.push_back({ &joint[i], servRules[i] });
        LookupPreviews(fixture.FileSystem(), "C:\\Agency\\", requests);
        for (std::size_t i = 0; i < alone.size(); ++i) {
            const std::string expected
                = LookupOneAfterTheOther(fixture.FileSystem(), "C:\\Agency\\", alone[i], servRules[i]);
            EXPECT_EQ(joint[i].PreviewFile(), expected) << "seed " << seed << ", " << alone[i].BlockName();
            ++requestsChecked;
            // Counts only paths that a walk found: empty results and the preset path are left out.
            found += expected.empty() || expected.ends_with("earlier.jpg") ? 0 : 1;
        }
    }
    // The trees found something for many of the lookups, and not for all of them.
    EXPECT_GT(found, requestsChecked / 4);
    EXPECT_LT(found, requestsChecked);
}

} // namespace
