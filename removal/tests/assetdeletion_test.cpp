// SPDX-License-Identifier: MIT
#include "assetdeletion.h"
#include "scriptscan.h"

#include "prefixfixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
    fx.Write("Agency/Srf/victim", "x");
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
        TSurfaceCase { "Empty", "", Removal::kNoSurfaceFile, false },
        // A NUL would end the host name early and reach "victim", a file without ".srf".
        TSurfaceCase { "NulInside", std::string("victim\0.srf", 11), Removal::kNoSurfaceFile, false },
        TSurfaceCase { "ControlCharacter", "eiche\x1f.srf", Removal::kNoSurfaceFile, false },
        TSurfaceCase { "TabInside", "eic\the.srf", Removal::kNoSurfaceFile, false }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DeleteSurfaceFilesTest, EachNameOnceInOneListing)
{
    TPrefixFixture fx;
    fx.Write("Agency/Srf/Eiche.srf", "x");
    fx.Write("Agency/Srf/buche.srf", "x");
    fx.Write("Agency/Srf/read.srf", "x");
    TPrefixFixture::MakeReadOnly(fx.Host("Agency/Srf/read.srf"));
    Strings names { "eiche.srf", "EICHE.srf", "read.srf", "eiche.srf", "none.srf", "buche.srf", "read.srf" };
    // Many references to the same few names cost one lookup each name, not each reference.
    for (int i = 0; i < 100000; ++i)
        names.push_back(i % 2 ? "none.srf" : "eiche.srf");
    const auto results = Removal::DeleteSurfaceFiles(fx.FileSystem(), "C:\\Agency\\", names);
    ASSERT_EQ(results.size(), names.size());
    EXPECT_EQ(std::vector<int>(results.begin(), results.begin() + 7),
        (std::vector<int> { Removal::kSurfaceDeleted, Removal::kNoSurfaceFile, Removal::kSurfaceNotDeleted,
            Removal::kNoSurfaceFile, Removal::kNoSurfaceFile, Removal::kSurfaceDeleted,
            Removal::kNoSurfaceFile }));
    EXPECT_EQ(fx.FilesBelow("Agency/Srf"), Strings { "read.srf" });
}

// The tree roots are no links: a link JPG, Srf or bmp (BMP missing, found ignoring case)
// to a folder outside is treated as a missing tree.
TEST(AssetRootsTest, ALinkAtATreeRootIsAMissingTree)
{
    TPrefixFixture fx;
    const auto outside = fx.Write("Outside/stoff.srf", "x");
    const auto outsideBmp = fx.Write("Outside/stoff_blau.bmp", "x");
    const auto outsideJpg = fx.Write("Outside/holz.jpg", "x");
    std::filesystem::create_directories(fx.Host("Agency"));
    std::filesystem::create_directory_symlink(fx.Host("Outside"), fx.Host("Agency/Srf"));
    std::filesystem::create_directory_symlink(fx.Host("Outside"), fx.Host("Agency/bmp"));
    std::filesystem::create_directory_symlink(fx.Host("Outside"), fx.Host("Agency/JPG"));
    EXPECT_EQ(
        Removal::DeleteSurfaceFile(fx.FileSystem(), "C:\\Agency\\", "stoff.srf"), Removal::kNoSurfaceFile);
    Removal::DeleteFileInTree(fx.FileSystem(), "C:\\Agency\\BMP\\", "stoff_blau.bmp");
    Removal::DeleteFileInTree(fx.FileSystem(), "C:\\Agency\\JPG\\", "holz.jpg");
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(outsideBmp));
    EXPECT_TRUE(std::filesystem::exists(outsideJpg));
}

// Another process swaps the folder for a link to an outside folder after the walk or
// listing found the file and before it is deleted (through the deletion point, in a forked
// child). The deletion stays in the folder that was listed.
struct TRaceCase {
    const char* Name;
    const char* Folder; // swapped for a link to Outside
    const char* File; // in Folder, and of the same name in Outside
    std::function<void(const Platform::TFileSystem&)> Delete;
};

class DeletionRaceTest : public testing::TestWithParam<TRaceCase> { };

// Runs swap right before each removal, then removes as the file system below does.
class TRacingFileSystem final : public Platform::TFileSystemDecorator {
public:
    TRacingFileSystem(const Platform::TFileSystem& inner, std::function<bool()> swap)
        : TFileSystemDecorator(inner)
        , swap_(std::move(swap))
    {
    }
    bool RemoveFile(const Platform::TFileRemoval& file) const override
    {
        if (swap_())
            ++Swaps;
        return TFileSystemDecorator::RemoveFile(file);
    }
    mutable int Swaps = 0;

private:
    std::function<bool()> swap_;
};

TEST_P(DeletionRaceTest, AFolderSwappedForALinkSendsNothingOutside)
{
    TPrefixFixture fx;
    const std::string folder = GetParam().Folder;
    const std::string file = GetParam().File;
    const std::string script = "function furnSessel(a)\r\n  x;\r\nfurnend()\r\n";
    fx.Write(folder + "/" + file, script);
    const auto outside = fx.Write("Outside/" + file, script);
    TRacingFileSystem racing(fx.FileSystem(), [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            const bool swapped = ::rename(fx.Host(folder).c_str(), fx.Host(folder + ".moved").c_str()) == 0
                && ::symlink(fx.Host("Outside").c_str(), fx.Host(folder).c_str()) == 0;
            ::_exit(swapped ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
    GetParam().Delete(racing);
    EXPECT_EQ(racing.Swaps, 1);
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(fx.Host(folder + ".moved/" + file)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionRaceTest,
    testing::Values(TRaceCase { "PictureInASubfolder", "Agency/JPG/Holz", "holz.jpg",
                        [](const auto& fs) { Removal::DeleteFileInTree(fs, kJpgDir, "holz.jpg"); } },
        TRaceCase { "SurfaceFile", "Agency/Srf", "eiche.srf",
            [](const auto& fs) { Removal::DeleteSurfaceFile(fs, "C:\\Agency\\", "eiche.srf"); } },
        // The file holds only the item's block, so the scan deletes it as a whole.
        TRaceCase { "ScriptFile", "Import", "sessel{1}.uni",
            [](const auto& fs) {
                Removal::TAssetLists lists;
                Removal::ScanScripts(fs, "C:\\Import\\", "Sessel", lists, {});
            } }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
