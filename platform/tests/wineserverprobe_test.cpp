// SPDX-License-Identifier: MIT
#include "wineserverprobe.h"

#include "fakewineserver.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace Platform;
using TestSupport::TFakeWineServer;
using TestSupport::TTempDir;

namespace {

// How a server was started, and where its folder ended up.
struct TProbeCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // characters GoogleTest accepts there.
    const char* Name;
    const char* ParentBelow; // "tmp", "tmpdir" or "elsewhere"
    bool DebianName; // the parent is named after <prefix>/wineserver, else .wine-<uid>
    bool WorksThere; // the stand-in works in the server folder
    bool HoldsLock; // the stand-in holds the folder's lock
    TServerSign Expected;
};

class WineServerProbe : public ::testing::TestWithParam<TProbeCase> { };

TEST_P(WineServerProbe, FindsTheSignThatIsThere)
{
    const TProbeCase& c = GetParam();
    TTempDir temp;
    const auto prefixDir = temp.Path() / "prefix";
    std::filesystem::create_directories(prefixDir);
    const TWinePrefix prefix(prefixDir);
    TServerLocations locations(temp.Path() / "tmp");
    locations.TmpDir = temp.Path() / "user-tmp";
    std::filesystem::create_directories(locations.TmpRoot);
    std::filesystem::create_directories(*locations.TmpDir);

    const std::string debianName = "wine-8.0-deb";
    // The file ends in a newline but the folder created below does not, so the NamedLock cases
    // pass only if the probe drops the line end.
    if (c.DebianName)
        temp.Write("prefix/wineserver", debianName + "\n");
    // For uid 1000 without a wineserver file this gives ".wine-1000".
    const std::string parent = c.DebianName ? debianName : ".wine-" + std::to_string(::getuid());
    // Wrapped in string_view because == on two const char* would compare addresses. Any value but
    // "tmp" and "tmpdir" lands in sandbox/x, which lies below neither root.
    const std::filesystem::path base = std::string_view(c.ParentBelow) == "tmp" ? locations.TmpRoot
        : std::string_view(c.ParentBelow) == "tmpdir"                           ? *locations.TmpDir
                                                      : temp.Path() / "sandbox" / "x";
    const auto server = base / parent / TestSupport::ServerFolderFor(prefixDir);
    std::filesystem::create_directories(server);
    temp.Write(server / "socket", "");
    temp.Write(server / "lock", "");

    // Socket and lock files already exist here, which shows that their presence alone is no sign.
    EXPECT_EQ(ProbeWineServer(prefix, locations).Sign, TServerSign::None) << "before the server starts";
    TFakeWineServer fake(c.WorksThere ? std::optional(server) : std::nullopt,
        c.HoldsLock ? std::optional(server / "lock") : std::nullopt);
    ASSERT_TRUE(fake.Ready());
    const TServerProbe probe = ProbeWineServer(prefix, locations);
    EXPECT_EQ(probe.Sign, c.Expected) << DescribeServerProbe(probe);
    // The yes-or-no question must agree with the detailed probe: every sign but None counts as
    // running.
    EXPECT_EQ(WineServerRunning(prefix, locations), c.Expected != TServerSign::None);
    // Only the folder's own name is looked for, because the path in front of it differs from case
    // to case.
    if (c.Expected != TServerSign::None) {
        EXPECT_NE(probe.Where.find(TestSupport::ServerFolderFor(prefixDir)), std::string::npos)
            << probe.Where;
    }
    fake.Stop();
    EXPECT_EQ(ProbeWineServer(prefix, locations).Sign, TServerSign::None) << "after the server ended";
}

// The working directory is found in any place and outranks a held lock. A lock counts only below
// one of the two roots, and its sign tells both the root and how the parent was named: "tmpdir"
// with a wineserver file gives TmpDirNamedLock.
INSTANTIATE_TEST_SUITE_P(Rules, WineServerProbe,
    ::testing::Values(TProbeCase { "WorkingDirectoryAnywhere", "elsewhere", false, true, false,
                          TServerSign::WorkingDirectory },
        TProbeCase {
            "WorkingDirectoryWinsOverLock", "tmp", false, true, true, TServerSign::WorkingDirectory },
        TProbeCase { "UserLockBelowTmp", "tmp", false, false, true, TServerSign::UserLock },
        TProbeCase { "NamedLockBelowTmp", "tmp", true, false, true, TServerSign::NamedLock },
        TProbeCase { "NamedLockBelowTmpDir", "tmpdir", true, false, true, TServerSign::TmpDirNamedLock },
        TProbeCase { "UserLockBelowTmpDir", "tmpdir", false, false, true, TServerSign::TmpDirUserLock },
        TProbeCase {
            "LockOutsideEveryRootIsNotLookedFor", "elsewhere", false, false, true, TServerSign::None },
        TProbeCase { "StaleFolderWithSocketAndNoLock", "tmp", false, false, false, TServerSign::None }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WineServerProbeLocations, TmpDirComesFromTheEnvironment)
{
    const char* saved = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("TMPDIR", "/some/where", 1);
    // EXPECT, not ASSERT: a failure must still reach the lines that restore TMPDIR for the tests
    // that follow in this process.
    EXPECT_EQ(TServerLocations::FromEnvironment().TmpDir, std::filesystem::path("/some/where"));
    ::setenv("TMPDIR", "", 1);
    EXPECT_FALSE(TServerLocations::FromEnvironment().TmpDir);
    if (old)
        ::setenv("TMPDIR", old->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(WineServerProbeLocations, ALockThatIsNotAFileIsNoServerAndDoesNotWait)
{
    TTempDir temp;
    const auto prefixDir = temp.Path() / "prefix";
    std::filesystem::create_directories(prefixDir);
    const TServerLocations locations(temp.Path() / "tmp");
    // The very place where UserLock would be found, so the kind of the lock file alone decides the
    // result.
    const auto server = locations.TmpRoot / (".wine-" + std::to_string(::getuid()))
        / TestSupport::ServerFolderFor(prefixDir);
    std::filesystem::create_directories(server);
    temp.Write(server / "socket", "");
    // A plain open of a FIFO for reading blocks until a writer appears. None comes here, so a
    // probe that waited would hang the test.
    ASSERT_EQ(::mkfifo((server / "lock").c_str(), 0600), 0);
    EXPECT_EQ(ProbeWineServer(TWinePrefix(prefixDir), locations).Sign, TServerSign::None);
}

// A look made ahead answers for its own prefix and places while it lives, whatever has
// changed since it was made; other prefixes and places, and every look after it, are
// looked at anew.
TEST(WineServerProbeLocations, ALookMadeAheadAnswersForItsPrefixWhileItLives)
{
    TTempDir temp;
    const auto prefixDir = temp.Path() / "prefix";
    const auto otherDir = temp.Path() / "other";
    std::filesystem::create_directories(prefixDir);
    std::filesystem::create_directories(otherDir);
    const TWinePrefix prefix(prefixDir);
    const TWinePrefix other(otherDir);
    const TServerLocations locations(temp.Path() / "tmp");
    // Differs from locations only in TmpDir. The shared TmpRoot still leads to the held lock, so a
    // fresh look finds the server while a remembered one would not.
    TServerLocations elsewhere(temp.Path() / "tmp");
    elsewhere.TmpDir = temp.Path() / "user-tmp";
    const auto folder = [&](const std::filesystem::path& dir) {
        const auto server
            = locations.TmpRoot / (".wine-" + std::to_string(::getuid())) / TestSupport::ServerFolderFor(dir);
        std::filesystem::create_directories(server);
        temp.Write(server / "socket", "");
        temp.Write(server / "lock", "");
        return server;
    };
    const auto server = folder(prefixDir);
    const auto otherServer = folder(otherDir);
    {
        // Made while both locks are free, so the answer it keeps is "not running".
        const TServerLookAhead ahead(prefix, locations);
        EXPECT_FALSE(WineServerRunning(prefix, locations)) << "no server yet";
        // Without a working directory to find, the held lock is the only sign of this server.
        TFakeWineServer fake(std::nullopt, server / "lock");
        TFakeWineServer otherFake(std::nullopt, otherServer / "lock");
        ASSERT_TRUE(fake.Ready());
        ASSERT_TRUE(otherFake.Ready());
        EXPECT_FALSE(WineServerRunning(prefix, locations)) << "the look made ahead answers";
        EXPECT_TRUE(WineServerRunning(prefix, elsewhere)) << "other places";
        EXPECT_TRUE(WineServerRunning(other, locations)) << "another prefix";
        {
            // Lives alongside the first look and ends with the inner block. The question about the
            // first prefix must still get the first look's answer, although its server is running
            // by now.
            const TServerLookAhead second(other, locations);
            EXPECT_FALSE(WineServerRunning(prefix, locations)) << "a second look ahead changes nothing";
        }
        fake.Stop();
    }
    EXPECT_FALSE(WineServerRunning(prefix, locations)) << "after the look and the server";
    TFakeWineServer fake(std::nullopt, server / "lock");
    ASSERT_TRUE(fake.Ready());
    {
        // The opposite case: the look is made after the server has started, so the answer it keeps
        // is "running".
        const TServerLookAhead ahead(prefix, locations);
        EXPECT_TRUE(WineServerRunning(prefix, locations)) << "made while the server runs";
    }
}

TEST(WineServerProbeLocations, AMissingPrefixHasNoServer)
{
    TTempDir temp;
    // Without the prefix folder there is no server folder name to derive, and the probe reports
    // None instead of failing.
    EXPECT_FALSE(ServerFolderName(TWinePrefix(temp.Path() / "gone")));
    EXPECT_EQ(ProbeWineServer(TWinePrefix(temp.Path() / "gone"), TServerLocations(temp.Path())).Sign,
        TServerSign::None);
}

} // namespace
