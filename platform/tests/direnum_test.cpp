// SPDX-License-Identifier: MIT
#include "direnum.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <map>

using namespace Platform;
using TestSupport::TTempDir;

// Checks directory enumeration against real files in a temporary folder: which names a mask lets
// through, how names and attributes are reported, and that a missing folder yields nothing. The
// last test compares the process's open descriptors before and after, so it depends on Linux's
// /proc.
TEST(DirEnumeration, ReportsNamesAndAttributes)
{
    TTempDir temp;
    temp.Write("plain.uni", "x");
    // The literal is split because a hex escape takes in every hex digit after it, and the b and e
    // of "bel" are such digits.
    temp.Write("M\xc3\xb6"
               "bel{1}.uni",
        "x");
    temp.Write(".hidden.uni", "x");
    temp.Write("other.txt", "x");
    const auto readOnly = temp.Write("locked.uni", "x");
    chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directory(temp.Path() / "folder.uni");
    std::filesystem::create_directory(temp.Path() / "target");
    std::filesystem::create_directory_symlink(temp.Path() / "target", temp.Path() / "link.uni");
    temp.Write("\xce\xa9.uni", "x"); // Greek omega: no CP1252 form

    std::map<std::string, TSearchRec> seen;
    TDirEnumeration e(temp.Path(), "*.uni");
    ASSERT_TRUE(e.IsOpen());
    TSearchRec rec;
    while (e.Next(rec))
        seen[rec.Name] = rec;

    // Five matching files, the folder and the link; "other.txt" and "target" don't fit the mask.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_FALSE(seen.count("other.txt"));
    ASSERT_TRUE(seen.count("M\xf6"
                           "bel{1}.uni")); // reported in CP1252
    EXPECT_EQ(seen["M\xf6"
                   "bel{1}.uni"]
                  .HostPath,
        temp.Path()
            / "M\xc3\xb6"
              "bel{1}.uni");
    EXPECT_TRUE(seen["locked.uni"].ReadOnly);
    EXPECT_FALSE(seen["plain.uni"].ReadOnly);
    EXPECT_TRUE(seen[".hidden.uni"].Hidden);
    EXPECT_TRUE(seen["folder.uni"].Directory);
    // A link to a directory is a link, never a directory to descend into.
    EXPECT_TRUE(seen["link.uni"].Link);
    EXPECT_FALSE(seen["link.uni"].Directory);
    // The omega is replaced by a question mark, so NameExact must tell that this isn't the real
    // name.
    ASSERT_TRUE(seen.count("?.uni"));
    EXPECT_FALSE(seen["?.uni"].NameExact);
    EXPECT_TRUE(seen["plain.uni"].NameExact);
}

TEST(DirEnumeration, MissingDirectoryIsNotOpenAndYieldsNothing)
{
    TTempDir temp;
    TDirEnumeration e(temp.Path() / "absent");
    EXPECT_FALSE(e.IsOpen());
    TSearchRec rec;
    EXPECT_FALSE(e.Next(rec));
    TDirEnumeration none;
    EXPECT_FALSE(none.Next(rec));
}

TEST(DirEnumeration, HandleIsClosedWhenTheEnumerationGoes)
{
    TTempDir temp;
    auto countFds = [] {
        int n = 0;
        // The iterator's own descriptor is counted too, but equally in both counts, so the
        // comparison holds.
        for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    const int before = countFds();
    {
        TDirEnumeration a(temp.Path());
        // The open handle passes from a through b to c, by move construction and then move
        // assignment; a handle left open on the way would raise the final count.
        TDirEnumeration b(std::move(a));
        TDirEnumeration c;
        c = std::move(b);
        EXPECT_TRUE(c.IsOpen());
    }
    EXPECT_EQ(countFds(), before);
}
