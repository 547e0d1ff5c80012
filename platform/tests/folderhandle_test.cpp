// SPDX-License-Identifier: MIT
// The folder handle's entry services on Linux: what an entry is, listings, new files,
// moves that never replace. The Windows back end's table is in win32/tests.
#include "fileerror.h"
#include "folderhandle.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using namespace Platform;
using TestSupport::TTempDir;

// Checks how folder handles describe, list, open, create and move entries, using real files, links
// and a FIFO below a temporary folder. The first test runs a table of names through EntryInfo,
// with and without following links, and then compares file identities. The second chains its
// steps: handles opened early serve the later moves and writes, and a refused move has to leave
// its source in place for the next one.
TEST(EntryInfo, TellsKindsAndTheReadOnlyRuleWithLinksLookedAtThemselves)
{
    TTempDir temp;
    temp.Write("dir/file.jpg", "12345");
    const auto readOnly = temp.Write("dir/ro.jpg", "x");
    ::chmod(readOnly.c_str(), 0444);
    // Both link texts are relative, so they resolve against the folder that holds them and not the
    // working directory.
    std::filesystem::create_symlink("ro.jpg", temp.Path() / "dir/link.jpg");
    std::filesystem::create_symlink("missing", temp.Path() / "dir/dangling.jpg");
    ASSERT_EQ(::mkfifo((temp.Path() / "dir/fifo").c_str(), 0644), 0);
    const TFolderHandle dir = TFolderHandle::Open(temp.Path() / "dir");
    ASSERT_TRUE(dir.IsOpen());
    struct TCase {
        const char* Name;
        bool Follow;
        TEntryKind Kind;
        bool ReadOnly;
    };
    const TCase cases[] = {
        { "file.jpg", false, TEntryKind::File, false },
        { "ro.jpg", false, TEntryKind::File, true },
        { "link.jpg", false, TEntryKind::Link, false }, // a link goes itself
        { "link.jpg", true, TEntryKind::File, true },
        { "dangling.jpg", false, TEntryKind::Link, false },
        { "dangling.jpg", true, TEntryKind::None, false },
        { "fifo", false, TEntryKind::Other, false },
        { "missing", false, TEntryKind::None, false },
    };
    for (const auto& c : cases) {
        const TEntryInfo info = EntryInfo(&dir, c.Name, c.Follow);
        EXPECT_EQ(info.Kind, c.Kind) << c.Name << (c.Follow ? " followed" : "");
        EXPECT_EQ(info.ReadOnly, c.ReadOnly) << c.Name << (c.Follow ? " followed" : "");
    }
    EXPECT_EQ(EntryInfo(&dir, "file.jpg").Size, 5u);
    EXPECT_EQ(PathInfo(temp.Path() / "dir").Kind, TEntryKind::Directory);
    // Identity is that of the file a path leads to, so a link and its target compare equal.
    EXPECT_EQ(IdentityOf(temp.Path() / "dir/link.jpg"), IdentityOf(readOnly));
    EXPECT_NE(IdentityOf(temp.Path() / "dir/file.jpg"), IdentityOf(readOnly));
}

TEST(FolderHandle, ListsOpensBelowWithoutLinksAndMovesWithoutReplacing)
{
    TTempDir temp;
    temp.Write("a/one.jpg", "1");
    temp.Write("a/sub/two.jpg", "2");
    temp.Write("b/two.jpg", "kept");
    std::filesystem::create_directory_symlink(temp.Path() / "b", temp.Path() / "a/linked");
    const TFolderHandle a = TFolderHandle::Open(temp.Path() / "a");
    auto names = ListFolder(a);
    // A folder is read in no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "linked", "one.jpg", "sub" }));
    EXPECT_EQ(ListFolder(a, 1).size(), 1u);

    int error = 0;
    // The link leads to an existing folder, yet it is refused and reported as ENOENT, as if the
    // name were absent.
    EXPECT_FALSE(a.OpenBelow("linked", &error).IsOpen());
    EXPECT_EQ(error, ENOENT);
    const TFolderHandle sub = a.OpenBelow("sub", &error);
    ASSERT_TRUE(sub.IsOpen());
    EXPECT_EQ(sub.HostPath(), temp.Path() / "a/sub");
    EXPECT_TRUE(sub.SameFolder(TFolderHandle::Open(temp.Path() / "a/sub")));
    EXPECT_FALSE(sub.SameFolder(a));

    const TFolderHandle b = TFolderHandle::Open(temp.Path() / "b");
    // The result is an errno value, with 0 for success. The refused move leaves the source where
    // it was, which the move to "moved.jpg" relies on.
    EXPECT_EQ(MoveEntryNoReplace(sub, "two.jpg", b, "two.jpg"), EEXIST);
    EXPECT_EQ(TestSupport::ReadAll(temp.Path() / "b/two.jpg"), "kept");
    EXPECT_EQ(MoveEntryNoReplace(sub, "two.jpg", b, "moved.jpg"), 0);
    EXPECT_EQ(TestSupport::ReadAll(temp.Path() / "b/moved.jpg"), "2");

    WriteNewFileAt(b, "new.jpg", "fresh", "new.jpg");
    EXPECT_THROW(WriteNewFileAt(b, "new.jpg", "other", "new.jpg"), EFileError);
    EXPECT_EQ(TestSupport::ReadAll(temp.Path() / "b/new.jpg"), "fresh");
    EXPECT_FALSE(CreateFolder(temp.Path() / "b", &error));
    EXPECT_EQ(error, EEXIST);
}
