// SPDX-License-Identifier: MIT
#include "hostdirectories.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <string>

using namespace Host;
using Platform::TWinePrefix;
using TestSupport::TTempDir;

namespace {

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
    std::string hive
        = "WINE REGISTRY Version 2\n#arch=win64\n\n[Software\\\\vinta\\\\Plansmith\\\\1.0] 1\n\"x\"=\"y\"\n";
    if (values != "-")
        hive += "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1797901470\n#time=1dd91b06639fb98\n"
            + values;
    prefix.Write("user.reg", hive);
    return ReadDirectories(TWinePrefix(prefix.Path()));
}

const std::string kPath = "\"PathName\"=\"C:\\\\Programme\\\\Plansmith\"\n";
const std::string kImport = "\"ImportUNI\"=\"C:\\\\Import\"\n";
const std::string kAgency = "\"Agency\"=\"D:\\\\Host\\\\Agency\"\n";

} // namespace

TEST(ReadDirectories, FollowsTheRulesForKeyValuesAndBackslashes)
{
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
        const THostDirectories dirs = ReadFrom(c.values);
        EXPECT_EQ(dirs.NoInstallation, c.noInstallation) << c.name;
        EXPECT_EQ(dirs.AgencyDir, c.agencyDir) << c.name;
        EXPECT_EQ(dirs.ImportDir, c.importDir) << c.name;
    }
}

TEST(ReadDirectories, NoHiveOrABrokenOneIsNoInstallation)
{
    TTempDir prefix;
    EXPECT_TRUE(ReadDirectories(TWinePrefix(prefix.Path())).NoInstallation);
    prefix.Write("user.reg",
        "REGEDIT4\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories]\n" + kAgency + kImport + kPath);
    EXPECT_TRUE(ReadDirectories(TWinePrefix(prefix.Path())).NoInstallation);
}
