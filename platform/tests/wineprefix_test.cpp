// SPDX-License-Identifier: MIT
#include "tempdir.h"
#include "wineprefix.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Platform;
using TestSupport::TTempDir;

namespace {

struct PrefixFixture : ::testing::Test {
    TTempDir temp;
    TWinePrefix prefix { temp.Path() };

    void SetUp() override
    {
        std::filesystem::create_directories(temp.Path() / "dosdevices");
        std::filesystem::create_directories(temp.Path() / "drive_c" / "Programme" / "Plansmith" / "Agency");
        std::filesystem::create_directory_symlink("../drive_c", temp.Path() / "dosdevices" / "c:");
        temp.Write("drive_c/Programme/Plansmith/M\xc3\xb6"
                   "bel.txt",
            "x");
    }
};

} // namespace

TEST_F(PrefixFixture, ResolvesComponentsIgnoringAsciiCase)
{
    const auto root = temp.Path() / "dosdevices" / "c:";
    struct Case {
        const char* windows;
        std::filesystem::path host;
    };
    const Case cases[] = {
        { "C:\\Programme\\Plansmith\\Agency", root / "Programme/Plansmith/Agency" },
        { "c:\\PROGRAMME\\plansmith\\AGENCY\\", root / "Programme/Plansmith/Agency" },
        { "C:/programme/plansmith/agency/", root / "Programme/Plansmith/Agency" },
        { "C:\\\\Programme\\\\Plansmith", root / "Programme/Plansmith" },
        // The umlaut is CP1252 and reaches the disk as UTF-8; case folding is ASCII only.
        { "C:\\programme\\plansmith\\M\xf6"
          "bel.txt",
            root
                / "Programme/Plansmith/M\xc3\xb6"
                  "bel.txt" },
        // Missing components stay as written.
        { "C:\\Programme\\Neu\\Datei.TXT", root / "Programme/Neu/Datei.TXT" },
        { "C:\\", root },
    };
    for (const auto& c : cases) {
        const auto host = prefix.ToHostPath(c.windows);
        ASSERT_TRUE(host) << c.windows;
        EXPECT_EQ(host->lexically_normal(), c.host.lexically_normal()) << c.windows;
    }
}

TEST_F(PrefixFixture, PathsThatNameNothing)
{
    // Regression: "C:" alone, relative to the drive's current directory, resolved to the
    // drive's root because only a name after the colon was taken as relative.
    for (const char* path : { "", "Programme\\Plansmith", "\\Programme", "C:Programme", "C:", "D:\\Host",
             "\\\\server\\share", "1:\\x", "C:\\Programme\\..\\..\\user.reg", "C:\\.\\Programme" })
        EXPECT_FALSE(prefix.ToHostPath(path)) << path;
}

TEST(WinePrefix, EnvironmentChoosesThePrefix)
{
    const char* saved = std::getenv("WINEPREFIX");
    const std::string keep = saved ? saved : "";
    setenv("WINEPREFIX", "/some/prefix", 1);
    EXPECT_EQ(TWinePrefix::FromEnvironment().Root(), "/some/prefix");
    EXPECT_EQ(TWinePrefix::FromEnvironment().UserHive(), "/some/prefix/user.reg");
    unsetenv("WINEPREFIX");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(TWinePrefix::FromEnvironment().Root(), std::filesystem::path(home) / ".wine");
    }
    if (saved)
        setenv("WINEPREFIX", keep.c_str(), 1);
}

// Folders to walk or list are opened without following any link below the drive's root:
// a link there (or a case-blind match that is a link) counts as missing, while the links
// of the prefix itself stay followed.
TEST_F(PrefixFixture, OpenFolderFollowsNoLinkBelowTheDrive)
{
    const auto agency = temp.Path() / "drive_c/Programme/Plansmith/Agency";
    std::filesystem::create_directories(agency / "JPG");
    std::filesystem::create_directories(temp.Path() / "outside");
    std::filesystem::create_directory_symlink(temp.Path() / "outside", agency / "Srf");
    std::filesystem::create_directory_symlink(temp.Path() / "outside", agency / "bmp");
    std::filesystem::create_directory_symlink(agency, temp.Path() / "drive_c/Programme/Linked");
    struct Case {
        const char* windows;
        bool opens;
    };
    const Case cases[] = {
        { "C:\\Programme\\Plansmith\\Agency\\JPG\\", true },
        { "c:\\programme\\PLANSMITH\\agency\\jpg", true },
        { "C:\\", true },
        { "C:\\Programme\\Plansmith\\Agency\\Srf\\", false }, // the root itself is a link
        { "C:\\Programme\\Plansmith\\Agency\\BMP\\", false }, // found ignoring case: a link
        { "C:\\Programme\\Linked\\JPG\\", false }, // a link on the way
        { "C:\\Programme\\Plansmith\\M\xf6"
          "bel.txt\\",
            false }, // a file
        { "C:\\Programme\\Plansmith\\Agency\\Neu\\", false },
        { "C:\\Programme\\..\\Programme\\", false },
        { "Programme\\Plansmith", false },
    };
    for (const auto& c : cases) {
        const auto folder = prefix.OpenFolder(c.windows);
        EXPECT_EQ(folder.Handle.IsOpen(), c.opens) << c.windows;
        EXPECT_EQ(folder.Error, c.opens ? 0 : ENOENT) << c.windows;
    }
    EXPECT_EQ(prefix.OpenFolder("c:\\programme\\PLANSMITH\\agency\\jpg").HostPath,
        temp.Path() / "dosdevices/c:/Programme/Plansmith/Agency/JPG");

    // The prefix's own path may run through links.
    std::filesystem::create_directory_symlink(temp.Path(), temp.Path() / "drive_c/prefix-link");
    const TWinePrefix linked(temp.Path() / "drive_c/prefix-link");
    EXPECT_TRUE(linked.OpenFolder("C:\\Programme\\Plansmith\\Agency\\JPG").Handle.IsOpen());
}
