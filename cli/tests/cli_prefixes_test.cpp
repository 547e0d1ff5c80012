// SPDX-License-Identifier: MIT
// zorvik-cli and the Wine prefixes of a fake home: the prefixes command, and the prefix
// rule when several, one or no prefixes hold the planner.

#include "clirun.h"
#include "fakehome.h"
#include "samplehost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;

using CliTest::TRun;

// Every run here gets HOME set to the fake home's folder, so the prefixes the program finds are
// the ones the tests plant there. The fixture lays out two prefixes that hold the planner, one
// that does not and one whose hive is unreadable. Tests then delete some of them, or name one with
// --prefix, to move between the cases of several, one and none, and judge the result by exit code,
// standard output and standard error.
TRun RunCli(const fs::path& home, const QStringList& arguments)
{
    return CliTest::RunCli(arguments, { QStringLiteral("HOME=") + QString::fromStdString(home.string()) });
}

class CliPrefixes : public testing::Test {
protected:
    void SetUp() override
    {
        office = SampleHost::WriteSampleHost(home.Root() / ".local/share/bottles/bottles/office").Root;
        // The name in the YAML differs from the folder name in its capital letter, so the expected
        // "Office" can come from this file alone.
        home.Write(".local/share/bottles/bottles/office/bottle.yml", "Name: Office\n");
        // The prefix is the pfx folder, while the listed name is that of its parent, 77.
        steam = SampleHost::WriteSampleHost(home.Root() / ".local/share/Steam/steamapps/compatdata/77/pfx")
                    .Root;
        home.Prefix(".wine", false);
        home.Hive(".cxoffice/broken", "not a hive\n");
    }

    FakeHome::THome home;
    fs::path office;
    fs::path steam;
};

TEST_F(CliPrefixes, ListsEveryCandidateWithManagerNameFolderAndState)
{
    const TRun text = RunCli(home.Root(), { "prefixes" });
    EXPECT_EQ(text.ExitCode, 0) << text.Err;
    // The comparison covers the whole output and so fixes the order of rows too: Wine, Bottles,
    // Steam, CrossOver, which is not the order in which SetUp makes them.
    const std::string expected = "Wine\t.wine\t" + (home.Root() / ".wine").string() + "\tno-planner\n"
        + "Bottles\tOffice\t" + office.string() + "\tplanner\n" + "Steam\t77\t" + steam.string()
        + "\tplanner\n" + "CrossOver\tbroken\t" + (home.Root() / ".cxoffice/broken").string()
        + "\thive-broken\n";
    EXPECT_EQ(text.Out, expected);

    const TRun json = RunCli(home.Root(), { "prefixes", "--json" });
    EXPECT_EQ(json.ExitCode, 0);
    const QJsonArray prefixes
        = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object()["prefixes"].toArray();
    ASSERT_EQ(prefixes.size(), 4);
    const QJsonObject bottle = prefixes[1].toObject();
    EXPECT_EQ(bottle["manager"].toString(), "Bottles");
    EXPECT_EQ(bottle["name"].toString(), "Office");
    EXPECT_EQ(bottle["path"].toString().toStdString(), office.string());
    EXPECT_TRUE(bottle["holdsPlanner"].toBool());
    EXPECT_FALSE(prefixes[0].toObject()["holdsPlanner"].toBool());
    EXPECT_EQ(prefixes[3].toObject()["state"].toString(), "hive-broken");
}

TEST(CliPrefixesEmptyHome, SaysWhereItLookedAndSucceeds)
{
    const FakeHome::THome empty;
    const TRun run = RunCli(empty.Root(), { "prefixes" });
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Out.empty()) << run.Out;
    // The message goes to standard error, so a script reading the rows gets zero lines and exit
    // code 0.
    EXPECT_NE(run.Err.find("no Wine prefix found"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Searched in: Wine, winetricks"), std::string::npos) << run.Err;
}

TEST_F(CliPrefixes, SeveralWithThePlannerAskForPrefix)
{
    const TRun several = RunCli(home.Root(), { "list" });
    EXPECT_EQ(several.ExitCode, 2);
    EXPECT_TRUE(several.Out.empty());
    EXPECT_NE(several.Err.find("--prefix"), std::string::npos) << several.Err;
    EXPECT_NE(several.Err.find(office.string()), std::string::npos) << several.Err;
    EXPECT_NE(several.Err.find(steam.string()), std::string::npos) << several.Err;

    const TRun json = RunCli(home.Root(), { "audit", "--json" });
    EXPECT_EQ(json.ExitCode, 2);
    const QJsonObject error
        = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object()["error"].toObject();
    EXPECT_EQ(error["code"].toInt(), 2);
    // Four prefixes exist, but .wine without the planner and the broken hive are no candidates,
    // which leaves two.
    EXPECT_EQ(error["candidates"].toArray().size(), 2);

    const TRun chosen = RunCli(home.Root(), { "--prefix", QString::fromStdString(steam.string()), "list" });
    EXPECT_EQ(chosen.ExitCode, 0) << chosen.Err;
    EXPECT_FALSE(chosen.Out.empty());
}

TEST_F(CliPrefixes, OneWithThePlannerIsUsedNoneSaysWhereItLooked)
{
    // Removes the folder 77 with its pfx. The bottle is then the one prefix with the planner, and
    // .wine and the broken hive do not make the choice ambiguous.
    fs::remove_all(steam.parent_path());
    const TRun one = RunCli(home.Root(), { "list" });
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    EXPECT_FALSE(one.Out.empty());

    // Two prefixes still exist, so exit code 4 means that none holds the planner, not that the
    // home is empty.
    fs::remove_all(office);
    const TRun none = RunCli(home.Root(), { "list" });
    EXPECT_EQ(none.ExitCode, 4);
    EXPECT_NE(none.Err.find("No Ostrel installation found."), std::string::npos) << none.Err;
    EXPECT_NE(none.Err.find(
                  "Searched in: Wine, winetricks, Bottles, Lutris, Heroic, PlayOnLinux, Steam, CrossOver"),
        std::string::npos)
        << none.Err;
}

} // namespace
