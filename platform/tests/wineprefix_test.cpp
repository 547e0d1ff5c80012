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
