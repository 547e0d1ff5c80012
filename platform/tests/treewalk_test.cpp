#include "tempdir.h"
#include "treewalk.h"

#include <gtest/gtest.h>

#include <set>

using namespace Platform;
using TestSupport::TTempDir;

TEST(WalkTree, VisitsFilesDepthFirstSkippingFoldersWithAFullStopAndLinks)
{
    TTempDir temp;
    temp.Write("a.jpg", "x");
    temp.Write("Holz/b.jpg", "x");
    temp.Write("Holz/Eiche/c.jpg", "x");
    temp.Write("alt.2003/hidden.jpg", "x");
    temp.Write("\xc3\x84ste/d.jpg", "x"); // a folder named with an umlaut
    const auto outside = temp.Write("../" + temp.Path().filename().string() + "-outside/e.jpg", "x");
    std::filesystem::create_directory_symlink(outside.parent_path(), temp.Path() / "Link");
    std::filesystem::create_directory_symlink(temp.Path(), temp.Path() / "Holz" / "Loop");

    std::set<std::string> seen;
    const bool stopped = WalkTree(temp.Path(), [&](const TTreeFile& file) {
        seen.insert(std::string(file.WindowsSubdir) + std::string(file.Name));
        EXPECT_TRUE(std::filesystem::exists(file.HostPath()) || std::filesystem::is_symlink(file.HostPath()));
        return TWalkStep::Continue;
    });
    EXPECT_FALSE(stopped);
    // Links are met as files and never entered.
    EXPECT_EQ(seen,
        (std::set<std::string> {
            "a.jpg", "Holz\\b.jpg", "Holz\\Eiche\\c.jpg", "\xc4ste\\d.jpg", "Link", "Holz\\Loop" }));
    std::filesystem::remove_all(outside.parent_path());
}

TEST(WalkTree, StopsAtTheVisitorsWordAndTreatsAMissingRootAsEmpty)
{
    TTempDir temp;
    temp.Write("one/a.jpg", "x");
    temp.Write("two/b.jpg", "x");
    int visits = 0;
    EXPECT_TRUE(WalkTree(temp.Path(), [&](const TTreeFile&) {
        ++visits;
        return TWalkStep::Stop;
    }));
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(WalkTree(temp.Path() / "missing", [&](const TTreeFile&) { return TWalkStep::Stop; }));
}
