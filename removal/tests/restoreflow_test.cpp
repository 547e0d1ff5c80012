// SPDX-License-Identifier: MIT
// Restoring from a window, over a stand-in window: the history's choice, the question,
// the busy run with its status texts, the refusals that change nothing, and the offer at
// start to undo a deletion that was cut off.

#include "restoreflow.h"

#include "fakedeletewindow.h"
#include "fakewineserver.h"
#include "prefixfixture.h"
#include "tempdir.h"
#include "treesnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Removal;

namespace {

// Records every call as one line; the history dialog takes its preselected rows with
// Restore (or is closed), the question is answered as told.
class TFakeRestoreWindow final : public IRestoreWindow {
public:
    TAnswer Answer = TAnswer::Ja;
    bool PressRestore = true;
    // Kept in call order, which the tests rely on when they compare the whole log or slices of it.
    std::vector<std::string> Log;

    TAnswer AskQuestion(const std::string& text) override
    {
        Log.push_back("ask:" + text);
        return Answer;
    }
    void ShowMessage(const std::string& text) override { Log.push_back("message:" + text); }
    void ShowInformation(const std::string& text) override { Log.push_back("info:" + text); }
    void ShowStatusPanel() override { Log.push_back("panel"); }
    void HideStatusPanel() override { Log.push_back("hide"); }
    void ShowStatus(const std::string& text) override { Log.push_back("status:" + text); }
    void BeginBusy() override { Log.push_back("busy"); }
    void EndBusy() override { Log.push_back("endbusy"); }
    // Leaves no line, so the exact log comparisons don't depend on how often the run pumps
    // messages.
    void ProcessMessages() override { }
    // A call fails the test but does not end it; the valid call is ReloadLists, which logs
    // "reload".
    int ReloadList() override
    {
        ADD_FAILURE() << "the restore reloads both lists";
        return 0;
    }
    void ReloadLists() override { Log.push_back("reload"); }
    // Uses the offered rows, or the first restorable one when none are offered. The rows are
    // logged before the choice is made, so a closed dialog still shows what it listed. An empty
    // result means that nothing was chosen.
    std::vector<TBundleInfo> ChooseFromHistory(
        const THistory& history, const std::vector<std::size_t>& offered, const std::string&) override
    {
        std::vector<std::size_t> rows = offered;
        if (rows.empty())
            if (const auto first = FirstRestorable(history))
                rows.push_back(*first);
        // Each row adds a blank, its name, a slash and its state, such as "history:
        // Tisch/unterbrochen"; an empty history leaves just "history:".
        std::string line = "history:";
        for (const THistoryRow& row : history.Rows)
            line += " " + row.Name + "/" + row.State;
        Log.push_back(line);
        // RowsRestorable refuses an empty selection and damaged rows. The latter matters for the
        // loop below: damaged rows come last and have no entry in Bundles, so only the other row
        // numbers can index it.
        if (!PressRestore || !RowsRestorable(history, rows))
            return {};
        std::vector<TBundleInfo> chosen;
        for (const std::size_t row : rows)
            chosen.push_back(history.Bundles[row]);
        return chosen;
    }
    std::string NameForQuestion(TItemKind, const std::string& displayText, const std::string&) const override
    {
        return "\"" + displayText + "\"";
    }

    bool Logged(const std::string& line) const
    {
        return std::find(Log.begin(), Log.end(), line) != Log.end();
    }
    // Matches by prefix, so a bare "message:" finds a message with any text.
    bool LoggedStarting(const std::string& start) const
    {
        return std::any_of(
            Log.begin(), Log.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
};

// Tisch{1}.uni holds the one item, with a texture and a surface file.
class RestoreFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture_.WriteHive(std::string(kDirectories) + std::string(TestSupport::kFurnitureSection)
            + "\"Stuhl\"=\"Stuhl\"\n\"Tisch\"=\"Tisch\"\n\n");
        fixture_.Write("Import/Tisch{1}.uni",
            "function furnTisch(a)\r\n"
            "  __furntex(\"tisch.jpg\"),\"tisch\",1);\r\n"
            "furnend()\r\n");
        fixture_.Write("Agency/JPG/tisch.jpg", "the table's texture");
        fixture_.Write("Agency/Srf/tisch.srf", "the table's surface");
        // Taken last, when the hive, script and both assets are in place; a full restore has to
        // bring the tree back to exactly this.
        before_ = TestSupport::SnapshotTree(fixture_.Root());
    }

    void DeleteTisch()
    {
        TDeleteRequest request;
        request.Kind = TItemKind::Furniture;
        request.BlockName = "Tisch";
        request.ValueName = "Tisch";
        request.DisplayText = "Tisch";
        request.AgencyDir = "C:\\Agency\\";
        request.ImportDir = "C:\\Import\\";
        // The same folder that the restore reads through Place(); with another one the history
        // would stay empty.
        request.BundleRoot = Place().BundleRoot;
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        ASSERT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), request, GermanTexts()),
            TDeleteOutcome::Deleted);
        // Proves that the deletion changed the tree. Otherwise a restore that did nothing would
        // also pass the later comparison with before_.
        ASSERT_NE(TestSupport::FirstDifference(before_, TestSupport::SnapshotTree(fixture_.Root())), "");
    }

    // The bundles lie in a temporary folder of their own, outside the prefix, so the bundle that
    // remains after a restore does not show up in the tree comparisons.
    TRestorePlace Place() const { return TRestorePlace { fixture_.Prefix(), bundles_.Path() / "deleted" }; }

    // Lists the bundles afresh at each call and so sees the state as stored. With no bundle the
    // count check has already failed, and Failed, which no test here expects, avoids reading the
    // front of an empty list.
    TBundleState OnlyState() const
    {
        const auto bundles = ListBundles(Place().BundleRoot);
        EXPECT_EQ(bundles.size(), 1u);
        return bundles.empty() ? TBundleState::Failed : bundles.front().Manifest.State;
    }

    // Backslashes are doubled in the registry text as well as in the C++ literal, so four here
    // stand for one in the key or path.
    static constexpr std::string_view kDirectories
        = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1797901470\n"
          "\"Agency\"=\"C:\\\\Agency\"\n\"ImportUNI\"=\"C:\\\\Import\"\n\"PathName\"=\"C:\\\\Plansmith\"\n\n";

    TestSupport::TPrefixFixture fixture_;
    TestSupport::TTempDir bundles_;
    TestSupport::TTreeSnapshot before_;
};

struct TFlowCase {
    const char* Name;
    bool DeleteFirst;
    bool PlantConflict; // another file takes the texture's place
    bool PlannerRunning;
    // Whether the confirming question appears; a conflict is asked about first and refused
    // afterwards.
    bool Asked;
    const char* Message; // the start of the message that follows; "" for none
    bool Restored;
};

class RestoreFlowCaseTest : public RestoreFlowTest, public ::testing::WithParamInterface<TFlowCase> { };

TEST_P(RestoreFlowCaseTest, RestoresOrChangesNothingAndSaysWhy)
{
    const TFlowCase& c = GetParam();
    if (c.DeleteFirst)
        DeleteTisch();
    // Comes after the deletion has freed the path, so the restore finds other bytes where the
    // texture has to go.
    if (c.PlantConflict)
        fixture_.Write("Agency/JPG/tisch.jpg", "another picture");
    std::unique_ptr<TestSupport::TFakeWineServer> planner;
    if (c.PlannerRunning) {
        // Placed under the prefix root in the folder that ServerFolderFor derives from that root,
        // so that the restore takes this prefix to be in use.
        planner = std::make_unique<TestSupport::TFakeWineServer>(
            fixture_.Root() / "run" / TestSupport::ServerFolderFor(fixture_.Root()), std::nullopt);
        ASSERT_TRUE(planner->Ready());
    }
    // Taken after the conflicting file and the server are set up and before the restore, so a
    // later difference can only come from the restore.
    const auto planted = TestSupport::SnapshotTree(fixture_.Root());

    TFakeRestoreWindow window;
    RestoreThroughHistory(window, Place());

    ASSERT_FALSE(window.Log.empty());
    // The history comes first in all four cases, even with the planner running; that refusal
    // follows the choice.
    EXPECT_EQ(window.Log.front(), c.DeleteFirst ? "history: Tisch/gel\xf6scht" : "history:");
    // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
    // and the "c" of "ck" is one.
    const std::string question
        = "ask:Wollen Sie dieses Element wiederherstellen?|<b>\"Tisch\"|Zur\xfc"
          "ck kommen 1 Uni-Datei, 1 Bild, 1 Surface-Datei und der Registrierungseintrag.";
    EXPECT_EQ(window.Logged(question), c.Asked) << testing::PrintToString(window.Log);
    // The two checks work as a pair: this one demands a message exactly when the case names one,
    // the next compares its start. With an empty Message the first forbids any message and the
    // second holds by itself.
    EXPECT_EQ(window.LoggedStarting("message:"), *c.Message != '\0') << testing::PrintToString(window.Log);
    EXPECT_TRUE(
        window.LoggedStarting(std::string("message:") + c.Message) || !window.LoggedStarting("message:"))
        << testing::PrintToString(window.Log);
    if (c.Restored) {
        // The run: the busy state around its start, each step, the reload and the outcome.
        const auto start = std::find(window.Log.begin(), window.Log.end(), "panel");
        ASSERT_NE(start, window.Log.end());
        // Starts at "panel" and so leaves out the history and question lines before it.
        const std::vector<std::string> opening(start, start + 3);
        EXPECT_EQ(opening, (std::vector<std::string> { "panel", "busy", "status:Stelle wieder her ..." }));
        // Fixes the order of the end: the lists are reloaded before "OK" appears and while the
        // window is still busy, and the panel goes last.
        const std::vector<std::string> closing(window.Log.end() - 5, window.Log.end());
        EXPECT_EQ(closing,
            (std::vector<std::string> { "status:Stelle den Registrierungseintrag wieder her ...", "reload",
                "status:OK", "endbusy", "hide" }));
        EXPECT_TRUE(window.Logged("status:Lege tisch.jpg zur\xfc"
                                  "ck ..."))
            << testing::PrintToString(window.Log);
        EXPECT_EQ(TestSupport::FirstDifference(before_, TestSupport::SnapshotTree(fixture_.Root())), "");
        EXPECT_EQ(OnlyState(), TBundleState::Restored);
        return;
    }
    EXPECT_FALSE(window.Logged("reload"));
    // Compared with planted and not with before_, since a refused restore must leave the deleted
    // state, the foreign picture included, as it found it.
    EXPECT_EQ(TestSupport::FirstDifference(planted, TestSupport::SnapshotTree(fixture_.Root())), "");
    // The conflict shows up after the question, within the run, so there is an error status too,
    // and the message gives the occupied file by its Windows path.
    if (c.PlantConflict) {
        EXPECT_TRUE(window.Logged("status:Fehler"));
        EXPECT_TRUE(window.LoggedStarting("message:Das L\xf6schen kann nicht r\xfc"
                                          "ckg\xe4ngig gemacht werden:|C:\\Agency\\JPG\\tisch.jpg: "))
            << testing::PrintToString(window.Log);
    }
    // Without a deletion there is no bundle, and OnlyState would fail on the count. Complete means
    // that the refusal did not use up the bundle.
    if (c.DeleteFirst) {
        EXPECT_EQ(OnlyState(), TBundleState::Complete);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreFlowCaseTest,
    ::testing::Values(TFlowCase { "Restore", true, false, false, true, "", true },
        TFlowCase { "Conflict", true, true, false, true, "Das L\xf6schen kann nicht", false },
        TFlowCase { "PlannerRunning", true, false, true, false, "Plansmith l\xe4uft noch.", false },
        TFlowCase { "NothingToRestore", false, false, false, false, "", false }),
    [](const auto& info) { return std::string(info.param.Name); });

// A deletion that was cut off is offered back at start: "Nein" keeps it restorable and
// says where to find it, and the history lists it; "Ja" at the next start puts it back.
TEST_F(RestoreFlowTest, AnInterruptedDeletionIsOfferedAndNeinKeepsTheWayBack)
{
    DeleteTisch();
    const auto bundles = ListBundles(Place().BundleRoot);
    ASSERT_EQ(bundles.size(), 1u);
    // Imitates the cut-off by state alone: the files are already gone, but the bundle says that
    // its deletion has only started.
    MarkBundle(bundles.front().Dir, TBundleState::Started);
    const auto deleted = TestSupport::SnapshotTree(fixture_.Root());
    const std::string offer = "ask:Das L\xf6schen von \x84Tisch\x93 wurde unterbrochen. Soll es r\xfc"
                              "ckg\xe4ngig gemacht werden?";

    TFakeRestoreWindow declined;
    declined.Answer = TAnswer::Nein;
    OfferInterruptedRun(declined, Place());
    // The whole log is compared, so declining may neither open the status panel nor reload the
    // lists.
    EXPECT_EQ(declined.Log,
        (std::vector<std::string> { offer,
            "info:Das L\xf6schen von \x84Tisch\x93 kann sp\xe4ter \xfc"
            "ber \x84Wiederherstellen\x85\x93 r\xfc"
            "ckg\xe4ngig gemacht werden." }));
    // Still Started, which is what makes the second offer below possible.
    EXPECT_EQ(OnlyState(), TBundleState::Started);
    EXPECT_EQ(TestSupport::FirstDifference(deleted, TestSupport::SnapshotTree(fixture_.Root())), "");
    TFakeRestoreWindow history;
    history.PressRestore = false;
    RestoreThroughHistory(history, Place());
    // The only line: closing the dialog ends the flow without a question or message.
    EXPECT_EQ(history.Log, std::vector<std::string> { "history: Tisch/unterbrochen" });

    TFakeRestoreWindow accepted;
    OfferInterruptedRun(accepted, Place());
    // Unlike a restore from the history, this one logs no panel, busy state or status, only the
    // reload.
    EXPECT_EQ(accepted.Log, (std::vector<std::string> { offer, "reload" }));
    EXPECT_EQ(OnlyState(), TBundleState::Restored);
    EXPECT_EQ(TestSupport::FirstDifference(before_, TestSupport::SnapshotTree(fixture_.Root())), "");
}

} // namespace
