#include "assetdeletion.h"

#include "prefixfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using TestSupport::TPrefixFixture;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* kJpgDir = "C:\\Agency\\JPG\\";

// A picture tree with the cases name matching must tell apart. "\xc3\x84" is UTF-8 for
// the A umlaut on disk; "\xce\xa9" is a character CP1252 lacks.
void WriteTree(const TPrefixFixture& fx)
{
    for (const char* f : { "holz.jpg", "a/HOLZ.jpg", "a/b/Holz.JPG", "alt.2003/holz.jpg", "holz.jpg.bak",
             "xholz.jpg", "holz/holz", "holz/inner.jpg", "\xc3\xa4ste.jpg", "a/\xc3\x84ste.jpg",
             "holz\xce\xa9.jpg", "stein.bmp", ".hidden.jpg" })
        fx.Write(std::string("Agency/JPG/") + f, "x");
}

struct TTreeCase {
    const char* Name;
    std::string FileName;
    Strings Survivors;
};

class DeleteFileInTreeTest : public testing::TestWithParam<TTreeCase> { };

const Strings kAll { ".hidden.jpg", "a/HOLZ.jpg", "a/b/Holz.JPG", "a/\xc3\x84ste.jpg", "alt.2003/holz.jpg",
    "holz.jpg", "holz.jpg.bak", "holz/holz", "holz/inner.jpg", "holz\xce\xa9.jpg", "stein.bmp", "xholz.jpg",
    "\xc3\xa4ste.jpg" };

Strings AllBut(const Strings& gone)
{
    Strings left;
    for (const auto& f : kAll)
        if (std::find(gone.begin(), gone.end(), f) == gone.end())
            left.push_back(f);
    return left;
}

TEST_P(DeleteFileInTreeTest, DeletesExactlyTheMatchingFiles)
{
    TPrefixFixture fx;
    WriteTree(fx);
    Removal::DeleteFileInTree(fx.FileSystem(), kJpgDir, GetParam().FileName);
    EXPECT_EQ(fx.FilesBelow("Agency/JPG"), GetParam().Survivors);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteFileInTreeTest,
    testing::Values(
        // Every depth, any ASCII case; not below a folder with a full stop; whole names only.
        TTreeCase { "AsciiCaseFolded", "Holz.JPG", AllBut({ "holz.jpg", "a/HOLZ.jpg", "a/b/Holz.JPG" }) },
        TTreeCase { "UmlautNotFolded", "\xc4ste.jpg", AllBut({ "a/\xc3\x84ste.jpg" }) },
        // A folder of the name stays and is searched.
        TTreeCase { "FolderOfTheNameSearched", "holz", AllBut({ "holz/holz" }) },
        TTreeCase { "HiddenFilesIncluded", ".HIDDEN.jpg", AllBut({ ".hidden.jpg" }) },
        // The disk name reads as "holz?.jpg" but is another name: never a match.
        TTreeCase { "InexactNameNeverMatches", "holz?.jpg", kAll },
        // A path names no entry, so nothing outside the tree is reached.
        TTreeCase { "PathMatchesNothing", "..\\holz.jpg", kAll }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DeleteFileInTreeTest, MissingTreeAndEmptyDirectoryDoNothing)
{
    TPrefixFixture fx;
    fx.Write("holz.jpg", "x");
    Removal::DeleteFileInTree(fx.FileSystem(), "C:\\Agency\\JPG\\", "holz.jpg");
    Removal::DeleteFileInTree(fx.FileSystem(), "", "holz.jpg");
    Removal::DeleteFilesInTree(fx.FileSystem(), "", { "holz.jpg" });
    EXPECT_TRUE(std::filesystem::exists(fx.Host("holz.jpg")));
}

TEST(DeleteFileInTreeTest, LinksAreNeitherFollowedNorLooped)
{
    TPrefixFixture fx;
    const auto outside = fx.Write("Outside/holz.jpg", "x");
    const auto target = fx.Write("Agency/JPG/real/holz.jpg", "x");
    std::filesystem::create_directory_symlink(fx.Host("Outside"), fx.Host("Agency/JPG/out"));
    std::filesystem::create_directory_symlink("..", fx.Host("Agency/JPG/real/loop"));
    Removal::DeleteFileInTree(fx.FileSystem(), kJpgDir, "holz.jpg");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::is_symlink(fx.Host("Agency/JPG/out")));
}

TEST(DeleteFileInTreeTest, ReadOnlyFileStaysAndTheWalkGoesOn)
{
    TPrefixFixture fx;
    const auto locked = fx.Write("Agency/JPG/a/holz.jpg", "x");
    const auto free = fx.Write("Agency/JPG/b/holz.jpg", "x");
    TPrefixFixture::MakeReadOnly(locked);
    Removal::DeleteFileInTree(fx.FileSystem(), kJpgDir, "holz.jpg");
    EXPECT_TRUE(std::filesystem::exists(locked));
    EXPECT_FALSE(std::filesystem::exists(free));
}

TEST(DeleteFilesInTreeTest, DeletesWhatOneWalkPerNameWould)
{
    const Strings names { "Holz.JPG", "holz", "\xc4ste.jpg", "stein.BMP", "holz?.jpg", "none.jpg",
        "holz.jpg" };
    TPrefixFixture perName;
    TPrefixFixture oneWalk;
    WriteTree(perName);
    WriteTree(oneWalk);
    for (const auto& name : names)
        Removal::DeleteFileInTree(perName.FileSystem(), kJpgDir, name);
    Removal::DeleteFilesInTree(oneWalk.FileSystem(), kJpgDir, names);
    EXPECT_EQ(oneWalk.FilesBelow("Agency/JPG"), perName.FilesBelow("Agency/JPG"));
    EXPECT_EQ(oneWalk.FilesBelow("Agency/JPG").size(), kAll.size() - 6);
}

struct TSurfaceCase {
    const char* Name;
    std::string SurfaceName;
    int Expected;
    bool Gone;
};

class DeleteSurfaceFileTest : public testing::TestWithParam<TSurfaceCase> { };

TEST_P(DeleteSurfaceFileTest, DeletesOnlyAFileDirectlyInSrf)
{
    TPrefixFixture fx;
    fx.Write("Agency/Srf/eiche.srf", "x");
    fx.Write("Agency/Srf/sub/tief.srf", "x");
    fx.MakeDir("Agency/Srf/ordner.srf");
    fx.Write("Agency/geheim.srf", "x");
    fx.Write("Agency/Srf/read.srf", "x");
    TPrefixFixture::MakeReadOnly(fx.Host("Agency/Srf/read.srf"));
    const auto before = fx.FilesBelow("");

    EXPECT_EQ(Removal::DeleteSurfaceFile(fx.FileSystem(), "C:\\Agency\\", GetParam().SurfaceName),
        GetParam().Expected);
    const auto after = fx.FilesBelow("");
    EXPECT_EQ(after.size(), before.size() - (GetParam().Gone ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteSurfaceFileTest,
    testing::Values(TSurfaceCase { "Deleted", "eiche.srf", Removal::kSurfaceDeleted, true },
        TSurfaceCase { "CaseIgnoredAsWineDoes", "EICHE.srf", Removal::kSurfaceDeleted, true },
        TSurfaceCase { "ReadOnlyStays", "read.srf", Removal::kSurfaceNotDeleted, false },
        TSurfaceCase { "Missing", "buche.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "FolderIsNoFile", "ordner.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "InSubfolder", "sub\\tief.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "SlashPath", "sub/tief.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "ClimbsOut", "..\\geheim.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "DrivePath", "C:\\Agency\\geheim.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "Empty", "", Removal::kNoSurfaceFile, false }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
