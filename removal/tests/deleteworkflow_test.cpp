// SPDX-License-Identifier: MIT
#include "deleteworkflow.h"

#include "fakedeletewindow.h"
#include "fakewineserver.h"
#include "itemlist.h"
#include "prefixfixture.h"

#include "fileerror.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Removal;
using TestSupport::TPrefixFixture;

namespace {

// Runs RunDeleteWorkflow on an installation written by the fixture, with a fake window that logs
// each call as a line of text. Each test compares the whole log, so a missing, extra or reordered
// step fails, and then looks at the files and the registry hive to see what really went.
// StartOfRun gives the lines of a confirmed run up to the start of the script search; the tests
// append what they expect after that. The cases cover full deletions, refusals, a planner that is
// or gets started, and failures before and during the deletions.
std::vector<std::string> StartOfRun(const TDeleteTexts& texts)
{
    return { "ask:" + texts.Question, "panel", "busy", "status:" + kSearching };
}

// An installation with two furniture items and one gadget. Sessel01's block is alone in
// its script file and names a JPEG texture, a BMP texture and two surfaces; Tisch is in
// no script file.
class DeleteWorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value name "Tisch" stands in both sections with different captions, so a deletion in
        // the wrong section can be told from the hive text.
        fixture_.WriteHive(std::string(TestSupport::kFurnitureSection)
            + "\"Sessel01:2\"=\"Sessel\"\n\"Tisch\"=\"Tisch\"\n\n" + std::string(TestSupport::kGadgetsSection)
            + "\"Tisch\"=\"Tischlampe\"\n");
        script_ = fixture_.Write("Import/Sessel{1}.uni",
            "function furnSessel01(a)\r\n"
            "  __furntex(\"holz.jpg\"),\"eiche\",1);\r\n"
            "  __furntex(\"stoff\"),\"samt\",0);\r\n"
            "furnend()\r\n");
        // Some of the files lie in subfolders, so they are found only by a search through the
        // whole tree. The preview of Tisch belongs to another item and is there to survive.
        for (const char* file : { "Agency/JPG/Holz/holz.jpg", "Agency/BMP/stoff.bmp",
                 "Agency/JPG/__fdlg_sessel01.jpg", "Agency/BMP/Alt/__fdlg_sessel01.bmp",
                 "Agency/Srf/eiche.srf", "Agency/Srf/samt.srf", "Agency/JPG/__fdlg_tisch.jpg" })
            fixture_.Write(file);
    }

    TDeleteRequest Request(TItemKind kind, std::string valueName) const
    {
        TDeleteRequest request;
        request.Kind = kind;
        // Has to be set before the next line moves valueName away. The value name "Sessel01:2"
        // belongs to the block furnSessel01, so the two names of a request can differ.
        request.BlockName = Catalogue::BlockNameOf(valueName);
        request.ValueName = std::move(valueName);
        request.AgencyDir = "C:\\Agency\\";
        request.ImportDir = "C:\\Import\\";
        return request;
    }

    bool Exists(std::string_view relative) const { return std::filesystem::exists(fixture_.Host(relative)); }

    TPrefixFixture fixture_;
    std::filesystem::path script_;
    TDeleteTexts texts_ = GermanTexts();
};

TEST_F(DeleteWorkflowTest, DeletesTheBlocksAssetsAndEntryWithEveryStatusText)
{
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    EXPECT_EQ(
        RunDeleteWorkflow(window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"), texts_),
        TDeleteOutcome::Deleted);

    auto expected = StartOfRun(texts_);
    // kTextures is expected twice, but kSurface only once although the block names two surfaces.
    for (const std::string& text : { kDeletingScript, kTextures, kTextures, kPreview, kSurface, kRegistry })
        expected.push_back("status:" + text);
    // One furniture item, Tisch, is left after the reload; the gadget of the same name is not
    // counted.
    for (const char* line : { "reload:1", "status:OK", "endbusy", "hide" })
        expected.push_back(line);
    EXPECT_EQ(window.Log, expected);

    EXPECT_FALSE(std::filesystem::exists(script_));
    for (const char* file :
        { "Agency/JPG/Holz/holz.jpg", "Agency/BMP/stoff.bmp", "Agency/JPG/__fdlg_sessel01.jpg",
            "Agency/BMP/Alt/__fdlg_sessel01.bmp", "Agency/Srf/eiche.srf", "Agency/Srf/samt.srf" })
        EXPECT_FALSE(Exists(file)) << file;
    // The search for Sessel01's preview must not take another item's preview from the same folder.
    EXPECT_TRUE(Exists("Agency/JPG/__fdlg_tisch.jpg"));
    EXPECT_EQ(fixture_.Hive().find("Sessel01"), std::string::npos);
}

struct TNoBlockCase {
    const char* Name;
    TItemKind Kind;
    const char* RemainingCaption; // the same value name in the other key stays
    // Items left in the section the entry was deleted from: deleting the furniture Tisch leaves
    // Sessel01:2, so 1, and deleting the only gadget leaves 0.
    int Remaining;
};

// WithParamInterface only adds the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of DeleteWorkflowTest.
class NoBlockTest : public DeleteWorkflowTest, public ::testing::WithParamInterface<TNoBlockCase> { };

TEST_P(NoBlockTest, ShowsFourTextsAndDeletesOnlyTheKindsEntry)
{
    TFakeWindow window(fixture_.Prefix(), GetParam().Kind);
    EXPECT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), Request(GetParam().Kind, "Tisch"), texts_),
        TDeleteOutcome::Deleted);

    // The script text appears even though no script holds the item, whereas the texture, preview
    // and surface texts are left out because the lists are empty. With the search text and "OK"
    // that makes four texts.
    auto expected = StartOfRun(texts_);
    for (const std::string& line : { "status:" + kDeletingScript, "status:" + kRegistry,
             "reload:" + std::to_string(GetParam().Remaining), std::string("status:OK"),
             std::string("endbusy"), std::string("hide") })
        expected.push_back(line);
    EXPECT_EQ(window.Log, expected);
    EXPECT_NE(fixture_.Hive().find(GetParam().RemainingCaption), std::string::npos);
    // The script file holds only Sessel01's block, which is not the item being deleted.
    EXPECT_TRUE(std::filesystem::exists(script_));
    EXPECT_TRUE(Exists("Agency/JPG/__fdlg_tisch.jpg")); // no script named it
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoBlockTest,
    ::testing::Values(TNoBlockCase { "Furniture", TItemKind::Furniture, "Tischlampe", 1 },
        TNoBlockCase { "Gadget", TItemKind::Gadget, "\"Tisch\"=\"Tisch\"", 0 }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeleteWorkflowTest, ScriptThatCannotBeDeletedStopsBeforeAnyOtherDeletion)
{
    ::chmod(script_.c_str(), S_IRUSR | S_IRGRP | S_IROTH); // read-only: the deletion fails
    const std::string hiveBefore = fixture_.Hive();
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    EXPECT_EQ(
        RunDeleteWorkflow(window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"), texts_),
        TDeleteOutcome::ScriptNotDeleted);

    // After the failed script deletion the run shows the message and "Fehler", then still leaves
    // the busy state and hides the panel. No texture or registry text and no reload may appear.
    auto expected = StartOfRun(texts_);
    for (const std::string& line : { "status:" + kDeletingScript, "message:" + texts_.NotDeleted,
             std::string("status:Fehler"), std::string("endbusy"), std::string("hide") })
        expected.push_back(line);
    EXPECT_EQ(window.Log, expected);
    EXPECT_TRUE(std::filesystem::exists(script_));
    // The block that stayed in the script still names these files, so taking them away would leave
    // it pointing at missing assets.
    for (const char* file : { "Agency/JPG/Holz/holz.jpg", "Agency/BMP/stoff.bmp",
             "Agency/JPG/__fdlg_sessel01.jpg", "Agency/Srf/eiche.srf" })
        EXPECT_TRUE(Exists(file)) << file;
    EXPECT_EQ(fixture_.Hive(), hiveBefore);
}

TEST_F(DeleteWorkflowTest, RaisedFailureLeavesTheBusyStateAndPassesOn)
{
    {
        // A step of the window raising in the middle of the deletions.
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        // The preview text comes after the script and the textures have been dealt with and before
        // the preview goes. The run therefore breaks off halfway, with the preview and the
        // registry entry still there.
        window.ThrowOnStatus = kPreview;
        EXPECT_THROW(RunDeleteWorkflow(
                         window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"), texts_),
            std::runtime_error);
        // Fatal, because the next line reads the last entry but one.
        ASSERT_GE(window.Log.size(), 2u);
        EXPECT_EQ(window.Log[window.Log.size() - 2], "endbusy");
        EXPECT_EQ(window.Log.back(), "hide");
        EXPECT_TRUE(Exists("Agency/JPG/__fdlg_sessel01.jpg"));
        EXPECT_NE(fixture_.Hive().find("Sessel01"), std::string::npos);
    }
    {
        // A script file that cannot be read: the platform's failure reaches the caller.
        std::filesystem::create_symlink(fixture_.Host("Import/gone"), fixture_.Host("Import/Broken{2}.uni"));
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        // The link leads to a file that does not exist, and its name has the "{" that makes it a
        // candidate. The scan has to read it to look for Tisch, so the run fails although no
        // script holds that item.
        EXPECT_THROW(
            RunDeleteWorkflow(window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Tisch"), texts_),
            Platform::EFileError);
        // There is no message and no "Fehler" here: the exception carries the failure to the
        // caller, and the workflow only undoes the busy state.
        const std::vector<std::string> expected { "ask:" + texts_.Question, "panel", "busy",
            "status:" + kSearching, "endbusy", "hide" };
        EXPECT_EQ(window.Log, expected);
        EXPECT_NE(fixture_.Hive().find("\"Tisch\"=\"Tisch\""), std::string::npos);
    }
}

TEST_F(DeleteWorkflowTest, AnswersOtherThanYesChangeNothing)
{
    const std::string hiveBefore = fixture_.Hive();
    for (const TAnswer answer : { TAnswer::Nein, TAnswer::Abbruch }) {
        // A new window for each answer, since the log keeps growing and each run is compared from
        // its first line.
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        window.Answer = answer;
        EXPECT_EQ(RunDeleteWorkflow(
                      window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"), texts_),
            TDeleteOutcome::Declined);
        // The panel and the busy state come only after a yes, so the question is the whole log.
        EXPECT_EQ(window.Log, std::vector<std::string> { "ask:" + texts_.Question });
    }
    EXPECT_TRUE(std::filesystem::exists(script_));
    EXPECT_TRUE(Exists("Agency/JPG/Holz/holz.jpg"));
    EXPECT_EQ(fixture_.Hive(), hiveBefore);
}

TEST_F(DeleteWorkflowTest, RunningPlannerIsReportedBeforeTheQuestion)
{
    const std::string hiveBefore = fixture_.Hive();
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    // The last argument replaces the check for a running planner. It answers yes at once, so the
    // message is shown and the question never asked.
    EXPECT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"),
                  texts_, [] { return true; }),
        TDeleteOutcome::PlannerRunning);
    EXPECT_EQ(window.Log, std::vector<std::string> { "message:" + texts_.PlannerRunning });
    EXPECT_TRUE(std::filesystem::exists(script_));
    EXPECT_EQ(fixture_.Hive(), hiveBefore);
}

// The planner started while the run went on: at the question (the check after "Ja" stops
// the run before anything changes) or before the registry step (the entry cannot go, so
// the run ends with the running message and "Fehler", without "OK" and reload).
struct TPlannerStartCase {
    const char* Name;
    const char* StartsAt; // "ask" or the status text the stand-in server starts at
    bool ChangesBefore; // the scan and the picture deletions ran first
};

class PlannerStartsTest : public DeleteWorkflowTest,
                          public ::testing::WithParamInterface<TPlannerStartCase> { };

TEST_P(PlannerStartsTest, NothingEndsAsDone)
{
    const std::string hiveBefore = fixture_.Hive();
    const auto serverFolder = fixture_.Root() / "sandbox" / TestSupport::ServerFolderFor(fixture_.Root());
    // Declared outside the hook so that the server outlives it; a local one would be gone again
    // before the workflow makes its next check.
    std::unique_ptr<TestSupport::TFakeWineServer> server;
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    window.HookStatus = GetParam().StartsAt;
    window.Hook = [&] {
        server = std::make_unique<TestSupport::TFakeWineServer>(serverFolder, std::nullopt);
        // A fatal assertion inside a lambda leaves only the lambda: the workflow still goes on,
        // and the checks below run as well.
        ASSERT_TRUE(server->Ready());
    };
    // The outcome tells the caller whether something may have changed: PlannerRunning means that
    // nothing was touched, PlannerStarted that scripts and assets may already be gone.
    EXPECT_EQ(
        RunDeleteWorkflow(window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"), texts_),
        GetParam().ChangesBefore ? TDeleteOutcome::PlannerStarted : TDeleteOutcome::PlannerRunning);

    std::vector<std::string> expected { "ask:" + texts_.Question };
    if (GetParam().ChangesBefore) {
        expected = StartOfRun(texts_);
        // The registry text is still shown, since the server starts at that very text; the check
        // that stops the run comes after it and before the entry is removed.
        for (const std::string& text :
            { kDeletingScript, kTextures, kTextures, kPreview, kSurface, kRegistry })
            expected.push_back("status:" + text);
        for (const std::string& line : { "message:" + texts_.PlannerRunning, std::string("status:Fehler"),
                 std::string("endbusy"), std::string("hide") })
            expected.push_back(line);
    } else {
        expected.push_back("message:" + texts_.PlannerRunning);
    }
    EXPECT_EQ(window.Log, expected);
    // The check after the answer must not lead to a second question.
    EXPECT_EQ(std::count_if(window.Log.begin(), window.Log.end(),
                  [](const std::string& line) { return line.starts_with("ask:"); }),
        1);
    // Holds for both moments: even when the files are gone, the entry stays and the item can still
    // be found in the list.
    EXPECT_EQ(fixture_.Hive(), hiveBefore);
    if (!GetParam().ChangesBefore) {
        EXPECT_TRUE(std::filesystem::exists(script_));
        EXPECT_TRUE(Exists("Agency/JPG/Holz/holz.jpg"));
    }
}

// The second text has to equal the status shown before the registry step, or the hook would not
// run and no server would start. "\xf6" is the o umlaut as a single CP1252 byte, and the escape
// ends there because "s" is no hex digit.
INSTANTIATE_TEST_SUITE_P(Moments, PlannerStartsTest,
    ::testing::Values(TPlannerStartCase { "WhileTheQuestionIsOpen", "ask", false },
        TPlannerStartCase { "BeforeTheRegistryStep", "L\xf6sche Registrierungsdaten ...", true }),
    [](const auto& info) { return std::string(info.param.Name); });

// Failures found before anything changes: the platform's error names what is wrong, the
// busy state is never entered or is left, and every file and the hive stay.
TEST_F(DeleteWorkflowTest, AHiveThatCannotBeWrittenStopsTheRunBeforeTheBusyState)
{
    const std::string hive = fixture_.Hive();
    // A folder in the place of user.reg cannot be opened for writing as a file, whatever rights
    // the user running the test has.
    std::filesystem::remove(fixture_.Root() / "user.reg");
    std::filesystem::create_directory(fixture_.Root() / "user.reg");
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    try {
        RunDeleteWorkflow(window, fixture_.FileSystem(), Request(TItemKind::Furniture, "Sessel01:2"), texts_);
        ADD_FAILURE() << "no error raised";
    } catch (const Platform::EFileError& error) {
        // Caught by hand rather than with EXPECT_THROW, because the error also has to name the
        // right file, here by its host path.
        EXPECT_EQ(error.File(), (fixture_.Root() / "user.reg").string());
    }
    // The hive is tried after the yes but before the panel and the busy state, so there is nothing
    // to undo in the window.
    EXPECT_EQ(window.Log, std::vector<std::string> { "ask:" + texts_.Question });
    EXPECT_TRUE(std::filesystem::exists(script_));
    EXPECT_TRUE(Exists("Agency/JPG/Holz/holz.jpg"));
}

TEST_F(DeleteWorkflowTest, AnImportFolderThatCannotBeListedIsRaisedBeforeAnythingIsDeleted)
{
    const std::string hiveBefore = fixture_.Hive();
    // The path exists but is no folder, so listing it fails, unlike the missing folder further
    // down.
    fixture_.Write("NotAFolder", "a file where the import folder should be");
    TDeleteRequest request = Request(TItemKind::Furniture, "Sessel01:2");
    request.ImportDir = "C:\\NotAFolder\\";
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    try {
        RunDeleteWorkflow(window, fixture_.FileSystem(), request, texts_);
        ADD_FAILURE() << "no error raised";
    } catch (const Platform::EFileError& error) {
        // The import folder is named by its Windows path, just as the request gives it, and not by
        // a host path.
        EXPECT_EQ(error.File(), request.ImportDir);
    }
    const std::vector<std::string> expected { "ask:" + texts_.Question, "panel", "busy",
        "status:" + kSearching, "endbusy", "hide" };
    // The scan runs inside the busy state, so unlike with the hive that cannot be written the
    // panel is shown and has to be hidden again.
    EXPECT_EQ(window.Log, expected);
    EXPECT_EQ(fixture_.Hive(), hiveBefore);
    EXPECT_TRUE(Exists("Agency/JPG/Holz/holz.jpg"));

    // A folder that is not there holds no script file: that is no failure.
    request.ImportDir = "C:\\Missing\\";
    TFakeWindow other(fixture_.Prefix(), TItemKind::Furniture);
    // With no scripts to search the lists stay empty, so the run goes straight on to the registry
    // entry and ends as Deleted.
    EXPECT_EQ(RunDeleteWorkflow(other, fixture_.FileSystem(), request, texts_), TDeleteOutcome::Deleted);
}

} // namespace
