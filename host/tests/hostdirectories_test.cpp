// SPDX-License-Identifier: MIT
#include "hostdirectories.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <string>

#include <sys/stat.h>

using namespace Host;
using Platform::TWinePrefix;
using TestSupport::TTempDir;

namespace {

// Checks ReadDirectories from the outside: each test writes a user.reg into a temporary prefix,
// reads it and compares the directories or the reported problem. The first table varies the value
// lines under a valid header and goes through ReadFrom, which builds the hive around them. The
// second plants a whole file, folder or FIFO at the hive's path, mostly a damaged form of
// kGoodHive, and looks at the explanation given. The value lines kPath, kImport and kAgency are
// shared by both tables.
struct Case {
    const char* name;
    std::string values; // value lines of the Directories key; nullptr-like "-" for no key
    bool noInstallation;
    std::string agencyDir;
    std::string importDir;
};

THostDirectories ReadFrom(const std::string& values)
{
    TTempDir prefix;
    // The parent key is present in every hive, so "-" tests a well-formed registry that lacks only
    // the Directories key.
    std::string hive
        = "WINE REGISTRY Version 2\n#arch=win64\n\n[Software\\\\vinta\\\\Plansmith\\\\1.0] 1\n\"x\"=\"y\"\n";
    if (values != "-")
        hive += "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1797901470\n#time=1dd91b06639fb98\n"
            + values;
    prefix.Write("user.reg", hive);
    // The result is built before the temporary folder goes away, and it holds its own strings, so
    // it may outlive the prefix.
    return ReadDirectories(TWinePrefix(prefix.Path()));
}

// Backslashes are escaped twice, once for C++ and once for the hive: four here are two in the file
// and one in the value read. Each line ends in a newline, so the three can be joined in any order.
const std::string kPath = "\"PathName\"=\"C:\\\\Programme\\\\Plansmith\"\n";
const std::string kImport = "\"ImportUNI\"=\"C:\\\\Import\"\n";
const std::string kAgency = "\"Agency\"=\"D:\\\\Host\\\\Agency\"\n";

} // namespace

TEST(ReadDirectories, FollowsTheRulesForKeyValuesAndBackslashes)
{
    // The rows with a value that is not text depend on the reading order PathName, ImportUNI,
    // Agency. A bad PathName stops before either directory is read, so both stay empty; a bad
    // Agency comes last, so ImportDir is already there and still gets its backslash. In "stored as
    // is" the Agency value already ends in two backslashes: both stay and none is added, and the
    // leading blank, the quotes and the %...% names come back unchanged.
    const Case cases[] = {
        { "all three", kAgency + kImport + kPath, false, "D:\\Host\\Agency\\", "C:\\Import\\" },
        { "names ignore case", "\"agency\"=\"A\"\n\"IMPORTUNI\"=\"I\"\n\"pathname\"=\"P\"\n", false, "A\\",
            "I\\" },
        { "no key", "-", true, "", "" },
        { "no PathName", kAgency + kImport, true, "", "" },
        { "no ImportUNI", kAgency + kPath, true, "", "" },
        { "no Agency", kImport + kPath, true, "", "" },
        { "trailing backslash kept", "\"Agency\"=\"D:\\\\Host\\\\Agency\\\\\"\n" + kImport + kPath, false,
            "D:\\Host\\Agency\\", "C:\\Import\\" },
        { "forward slash still gets one", "\"Agency\"=\"D:/Host/Agency/\"\n" + kImport + kPath, false,
            "D:/Host/Agency/\\", "C:\\Import\\" },
        { "stored as is",
            "\"Agency\"=\" \\\"%AGENCY%\\\"\\\\\\\\\"\n\"ImportUNI\"=str(2):\"%USERPROFILE%\\\\Import\"\n"
                + kPath,
            false, " \"%AGENCY%\"\\\\", "%USERPROFILE%\\Import\\" },
        { "PathName not text", kAgency + kImport + "\"PathName\"=dword:00000001\n", false, "", "" },
        { "Agency not text", "\"Agency\"=hex:41,00\n" + kImport + kPath, false, "", "C:\\Import\\" },
        // Wine keeps a line it cannot parse as a value without data, which reads as empty text.
        { "malformed PathName holds no data", kAgency + kImport + "\"PathName\"=\"C:\\\\x\n", false,
            "D:\\Host\\Agency\\", "C:\\Import\\" },
        { "ImportUNI without data counts as missing", kAgency + "\"ImportUNI\"=hex:\n" + kPath, true, "",
            "" },
        { "empty PathName is fine", kAgency + kImport + "\"PathName\"=\"\"\n", false, "D:\\Host\\Agency\\",
            "C:\\Import\\" },
        { "empty ImportUNI counts as missing", kAgency + "\"ImportUNI\"=\"\"\n" + kPath, true, "", "" },
        { "empty Agency counts as missing", "\"Agency\"=str(2):\"\"\n" + kImport + kPath, true, "", "" },
    };
    for (const auto& c : cases) {
        // The row name goes into each message, because a failed EXPECT lets the loop run on.
        const THostDirectories dirs = ReadFrom(c.values);
        EXPECT_EQ(dirs.NoInstallation, c.noInstallation) << c.name;
        EXPECT_EQ(dirs.AgencyDir, c.agencyDir) << c.name;
        EXPECT_EQ(dirs.ImportDir, c.importDir) << c.name;
    }
}

TEST(ReadDirectories, NoHiveOrABrokenOneIsNoInstallation)
{
    TTempDir prefix;
    // The folder is still empty here, so there is no user.reg at all.
    EXPECT_TRUE(ReadDirectories(TWinePrefix(prefix.Path())).NoInstallation);
    // The key and its values are complete; only the first line keeps this from being a Wine hive.
    prefix.Write("user.reg",
        "REGEDIT4\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories]\n" + kAgency + kImport + kPath);
    EXPECT_TRUE(ReadDirectories(TWinePrefix(prefix.Path())).NoInstallation);
}

namespace {

// An empty reasonPart means that SystemReason must be empty as well.
struct THiveCase {
    const char* name;
    // Gets a path where nothing exists yet, and may leave it that way.
    std::function<void(const std::filesystem::path& hive)> plant;
    THiveProblem problem;
    std::string reasonPart; // in SystemReason
};

// Built from the constants above during static initialization, which follows the order of
// definition, so it must stay below them.
const std::string kGoodHive
    = "WINE REGISTRY Version 2\n\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1\n" + kAgency
    + kImport + kPath;

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

// A hive that exists but cannot be read or parsed still gives no installation, and says
// what is wrong with it: it may hold the planner's keys.
TEST(ReadDirectories, AHiveThatCannotBeReadOrParsedSaysWhy)
{
    const THiveCase cases[] = {
        { "missing", [](const auto&) {}, THiveProblem::None, "" },
        { "a folder", [](const auto& hive) { std::filesystem::create_directory(hive); },
            THiveProblem::Unreadable, "directory" },
#ifndef _WIN32
        { "a FIFO", [](const auto& hive) { ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0); },
            THiveProblem::Unreadable, "not a regular file" },
#endif
        { "a byte-order mark", [](const auto& hive) { WriteBytes(hive, "\xef\xbb\xbf" + kGoodHive); },
            THiveProblem::ByteOrderMark, "" },
        { "NUL bytes",
            [](const auto& hive) { WriteBytes(hive, kGoodHive + std::string("\"x\"=\"a\0b\"\n", 11)); },
            THiveProblem::NulBytes, "" },
        { "another version line",
            [](const auto& hive) { WriteBytes(hive, "WINE REGISTRY Version 3" + kGoodHive.substr(23)); },
            THiveProblem::NotWineHeader, "" },
        { "an architecture Wine does not know",
            [](const auto& hive) {
                WriteBytes(hive, "WINE REGISTRY Version 2\n#arch=arm99\n" + kGoodHive.substr(24));
            },
            THiveProblem::Malformed, "" },
        // Wine loads a user branch only for the prefix's own architecture (system.reg's).
        { "another architecture than system.reg's",
            [](const auto& hive) {
                WriteBytes(hive, "WINE REGISTRY Version 2\n#arch=win32\n" + kGoodHive.substr(24));
                WriteBytes(hive.parent_path() / "system.reg",
                    "WINE REGISTRY Version 2\n\n#arch=win64\n\n[Machine] 1\n");
            },
            THiveProblem::ForeignArchitecture, "" },
    };
    for (const auto& c : cases) {
        TTempDir prefix;
        const std::filesystem::path hive = prefix.Path() / "user.reg";
        c.plant(hive);
        const THostDirectories dirs = ReadDirectories(TWinePrefix(prefix.Path()));
        EXPECT_TRUE(dirs.NoInstallation) << c.name;
        EXPECT_EQ(dirs.HiveProblem, c.problem) << c.name;
        EXPECT_EQ(dirs.HiveFile, c.problem == THiveProblem::None ? "" : hive.string()) << c.name;
        EXPECT_NE(dirs.SystemReason.find(c.reasonPart), std::string::npos)
            << c.name << ": " << dirs.SystemReason;
        EXPECT_EQ(dirs.SystemReason.empty(), c.reasonPart.empty()) << c.name;
    }
    // The same file read as a good one is an installation with no problem, also beside a
    // system.reg of the same architecture or of none.
    for (const std::string system : { "", "#arch=win64\n", "\n[Machine] 1\n#arch=win32\n" }) {
        TTempDir prefix;
        WriteBytes(
            prefix.Path() / "user.reg", "WINE REGISTRY Version 2\n#arch=win64\n" + kGoodHive.substr(24));
        if (!system.empty())
            WriteBytes(prefix.Path() / "system.reg", "WINE REGISTRY Version 2\n" + system);
        const THostDirectories dirs = ReadDirectories(TWinePrefix(prefix.Path()));
        EXPECT_FALSE(dirs.NoInstallation) << system;
        EXPECT_EQ(dirs.HiveProblem, THiveProblem::None) << system;
    }
}
