// SPDX-License-Identifier: MIT
// The deletion plan against the real run: planning changes no byte, and deleting changes
// exactly what the plan says, item by item and for several items in a row.

#include "deletionplan.h"

#include "deletetexts.h"
#include "fileops.h"
#include "samplehost.h"
#include "silentdeletewindow.h"
#include "tempdir.h"
#include "texts.h"
#include "textutil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Removal;

namespace {

namespace fs = std::filesystem;

// Every entry below the prefix with its bytes (or link text) and mode, by canonical path.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    // The root is resolved here so that the keys are spelled as Canonical() spells its results;
    // the lookups in ExpectAgreement depend on the two matching.
    const fs::path base = fs::canonical(root);
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        // lstat describes a link itself, not its target, so a link swapped for a copy of its
        // target shows as a change.
        struct stat st { };
        ::lstat(entry.path().c_str(), &st);
        // The mode is written in decimal and so holds no colon: the first ':' always ends it. A
        // regular file with mode 0644 holding "abc" becomes "33188:abc".
        std::string value = std::to_string(st.st_mode) + ":";
        // Links are tested first because is_regular_file follows them. Folders get the mode alone.
        if (entry.is_symlink())
            value += "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            value += TestSupport::ReadAll(entry.path());
        entries[entry.path().string()] = value;
    }
    return entries;
}

std::string Canonical(const fs::path& hostPath)
{
    // Only the parent is resolved. The file itself may already be gone, and a link keeps its own
    // name instead of turning into its target; the parent folder must exist, or canonical throws.
    return (fs::canonical(hostPath.parent_path()) / hostPath.filename()).string();
}

TDeleteRequest RequestFor(const SampleHost::TSampleHost& host, const SampleHost::TSampleItem& item)
{
    TDeleteRequest request;
    // Two enums share the name TItemKind: the sample host's and the one the request takes.
    // Anything that is not furniture is requested as a gadget.
    request.Kind = item.Kind == SampleHost::TItemKind::Furniture ? TItemKind::Furniture : TItemKind::Gadget;
    request.BlockName = item.BlockName;
    request.ValueName = item.ValueName;
    request.AgencyDir = host.AgencyValue + "\\";
    request.ImportDir = host.ImportValue + "\\";
    return request;
}

// What the plans say the disk will look like: removed entries and new file contents.
struct TExpected {
    std::set<std::string> Removed;
    std::map<std::string, std::string> Rewritten; // canonical path -> bytes
    // The hive's new bytes are not predicted, only whether they differ from the old ones.
    bool HiveChanges = false;
};

// Folds one plan into the running total. Plans must be added in the order they were made, because
// a later one may delete or rewrite again a script that an earlier one rewrote.
void AddPlan(const TDeletionPlan& plan, TExpected& expected)
{
    for (const TPlannedScript& script : plan.Scripts) {
        if (script.Action == TPlannedScript::TAction::Delete && !script.Refused) {
            expected.Removed.insert(Canonical(script.HostPath));
            // A script rewritten by an earlier plan and deleted by this one ends up removed, so
            // its expected contents are dropped.
            expected.Rewritten.erase(Canonical(script.HostPath));
        } else if (script.Action == TPlannedScript::TAction::Rewrite) {
            // Assignment replaces the contents an earlier plan gave for the same script: the last
            // rewrite is what the disk must hold.
            expected.Rewritten[Canonical(script.HostPath)] = script.NewLines.JoinCrLf();
        }
    }
    // Such a plan contributes its scripts only; its files and its registry entry are left out of
    // the expectation.
    if (plan.StopsAfterScan)
        return;
    for (const TPlannedFile& file : plan.Files)
        if (!file.Refused)
            expected.Removed.insert(Canonical(file.HostPath));
    // One plan that removes its value is enough, and a later plan that removes none must not reset
    // the flag.
    expected.HiveChanges = expected.HiveChanges || plan.Entry.Result == Platform::TValueRemoval::Removed;
}

// Compares the disk after the real run with the state before and the plans.
void ExpectAgreement(const std::map<std::string, std::string>& before,
    const std::map<std::string, std::string>& after, const TExpected& expected, const fs::path& hive,
    const std::string& label)
{
    const std::string hivePath = Canonical(hive);
    for (const auto& [path, value] : before) {
        const auto now = after.find(path);
        // Removal is checked before the rewritten contents and the hive, and the loop moves on,
        // since a removed path has no value left to compare.
        if (expected.Removed.contains(path)) {
            EXPECT_EQ(now, after.end()) << label << ": the plan removes " << path;
            continue;
        }
        // The fatal form leaves this function at once, because the branches below dereference now.
        ASSERT_NE(now, after.end()) << label << ": gone without the plan saying so: " << path;
        // Only the bytes after the first ':' are compared here, so a rewrite may change the
        // script's mode. Untouched entries are compared with their mode included.
        if (const auto rewritten = expected.Rewritten.find(path); rewritten != expected.Rewritten.end())
            EXPECT_EQ(now->second.substr(now->second.find(':') + 1), rewritten->second)
                << label << ": " << path;
        else if (path == hivePath)
            EXPECT_EQ(now->second != value, expected.HiveChanges) << label << ": the hive";
        else
            EXPECT_EQ(now->second, value) << label << ": changed without the plan saying so: " << path;
    }
    // The loop above sees only paths that existed before; this one catches additions, such as a
    // temporary file left behind by a save.
    for (const auto& [path, value] : after)
        EXPECT_TRUE(before.contains(path)) << label << ": new entry " << path;
}

} // namespace

TEST(DeletionPlan, EachSampleItemPlansWhatItsDeletionDoesAndPlanningWritesNothing)
{
    // Only the value names of these items are used below. Their paths belong to this first host,
    // so each round looks its item up again in its own host.
    const auto items = [] {
        TestSupport::TTempDir temp;
        return SampleHost::WriteSampleHost(temp.Path() / "p").Items;
    }();
    for (const SampleHost::TSampleItem& sample : items) {
        // A fresh installation for each item keeps one deletion from influencing the next plan.
        TestSupport::TTempDir temp;
        const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(temp.Path() / "p");
        const Platform::TFileSystem fileSystem { Platform::TWinePrefix(host.Root) };
        const TDeleteRequest request = RequestFor(host, SampleHost::FindItem(host, sample.ValueName));

        const auto before = Snapshot(host.Root);
        // The plan goes through the recorder, while the deletion below gets the file system itself
        // and so starts from the unchanged disk.
        TPlanRecorder recorder(fileSystem);
        const TDeletionPlan plan = PlanDeletion(recorder, request);
        EXPECT_EQ(Snapshot(host.Root), before) << sample.ValueName << ": planning changed the disk";
        EXPECT_FALSE(plan.Scripts.empty()) << sample.ValueName;
        EXPECT_EQ(plan.Entry.Result, Platform::TValueRemoval::Removed) << sample.ValueName;
        for (const TPlannedScript& script : plan.Scripts)
            EXPECT_FALSE(script.Blocks.empty()) << sample.ValueName << ": " << script.WindowsPath;

        TestSupport::TSilentDeleteWindow window;
        ASSERT_EQ(RunDeleteWorkflow(window, fileSystem, request, {}, [] { return false; }),
            TDeleteOutcome::Deleted);
        TExpected expected;
        AddPlan(plan, expected);
        ExpectAgreement(before, Snapshot(host.Root), expected, host.UserHive, sample.ValueName);
    }
}

TEST(DeletionPlan, PlansMadeInARowOnOneViewAreThoseOfDeletingInThatOrder)
{
    TestSupport::TTempDir temp;
    const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(temp.Path() / "p");
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(host.Root) };
    const auto before = Snapshot(host.Root);

    // Every item: later plans see the earlier ones' changes (shared files, rewritten scripts).
    TPlanRecorder recorder(fileSystem);
    TExpected expected;
    std::vector<TDeletionPlan> plans;
    // AddPlan follows each plan directly, which keeps the total in deletion order. If one plan
    // rewrites a script and the next deletes it, the path moves from Rewritten to Removed.
    for (const SampleHost::TSampleItem& item : host.Items) {
        plans.push_back(PlanDeletion(recorder, RequestFor(host, item)));
        AddPlan(plans.back(), expected);
    }
    EXPECT_EQ(Snapshot(host.Root), before);

    for (const SampleHost::TSampleItem& item : host.Items) {
        TestSupport::TSilentDeleteWindow window;
        // Stops at the first item that is not deleted, as the final comparison expects the changes
        // of all of them.
        ASSERT_EQ(RunDeleteWorkflow(window, fileSystem, RequestFor(host, item), {}, [] { return false; }),
            TDeleteOutcome::Deleted)
            << item.ValueName;
    }
    ExpectAgreement(before, Snapshot(host.Root), expected, host.UserHive, "all items");
    // A value deleted once is not deleted again by a later plan of the same entry.
    EXPECT_EQ(PlanDeletion(recorder, RequestFor(host, host.Items.front())).Entry.Result,
        Platform::TValueRemoval::NotThere);
}

// A surface file the disk would not let go: the plan lists it as staying and leaves it
// out of the summary's counts, and the deletion leaves it and reports it as kept.
struct TRefusedCase {
    const char* Name;
    bool FolderUnwritable; // else the file itself is read-only
};

class RefusedFileTest : public ::testing::TestWithParam<TRefusedCase> { };

// Kept apart from the TEST_P body so that it can run either in the test process or in a forked
// child. An ASSERT in here only returns to the caller.
void CheckRefusedFile(const TRefusedCase& refusal, const fs::path& root)
{
    const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(root / "p");
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(host.Root) };
    const SampleHost::TSampleItem& item = SampleHost::FindItem(host, "Sessel01");
    // One of its surface files refused, and its preview gone.
    fs::path refused;
    // There is no break, so the last ".srf" file listed is the one refused.
    for (const fs::path& file : SampleHost::FilesRemovedWith(item))
        if (file.extension() == ".srf")
            refused = file;
    ASSERT_FALSE(refused.empty());
    // Unlinking needs write permission on the folder, not on the file. A read-only file in a
    // writable folder could still be unlinked, so that case expects the refusal to follow from the
    // file's own mode.
    const fs::path locked = refusal.FolderUnwritable ? refused.parent_path() : refused;
    const fs::perms unlocked = fs::status(locked).permissions();
    // The folder becomes 0544 and the file 0444. The folder keeps its owner's execute bit because
    // without it the files inside could not even be looked up.
    fs::permissions(locked,
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
            | (refusal.FolderUnwritable ? fs::perms::owner_exec : fs::perms::none));
    ASSERT_TRUE(fs::remove(item.PreviewFile));

    TPlanRecorder recorder(fileSystem);
    const TDeletionPlan plan = PlanDeletion(recorder, RequestFor(host, item));
    int surfacesShown = 0;
    bool sawRefused = false;
    for (const TPlannedFile& file : plan.Files)
        if (file.Kind == TPlannedAssetKind::Surface) {
            // Refused files are listed in the plan too and are counted here, which is why the
            // expectation below subtracts one.
            ++surfacesShown;
            if (Canonical(file.HostPath) == Canonical(refused))
                sawRefused = file.Refused;
        }
    EXPECT_TRUE(sawRefused);
    // Every other surface file in the folder goes, unless the folder keeps them all.
    EXPECT_EQ(plan.FilesOf(TPlannedAssetKind::Surface), refusal.FolderUnwritable ? 0 : surfacesShown - 1);
    bool sawPreview = false;
    // The missing preview is reported by name, in lower case and without an extension, as there is
    // no file to list.
    for (const TUnmatchedName& name : plan.Unmatched)
        sawPreview
            = sawPreview || (name.Kind == TPlannedAssetKind::Preview && name.Name == "__fdlg_sessel01");
    EXPECT_TRUE(sawPreview);
    EXPECT_EQ(plan.FilesOf(TPlannedAssetKind::Preview), 0);

    TDeleteRequest request = RequestFor(host, item);
    request.BundleRoot = root / "data" / "deleted";
    TestSupport::TSilentDeleteWindow window;
    TDeleteReport report;
    // A refused file does not make the run fail: the outcome is still Deleted, and the report
    // carries what stayed.
    EXPECT_EQ(RunDeleteWorkflow(
                  window, fileSystem, request, DeleteTexts(true), [] { return false; }, &report),
        TDeleteOutcome::Deleted);
    EXPECT_TRUE(fs::exists(refused));
    std::vector<std::string> planned;
    for (const TPlannedFile& file : plan.Files)
        if (file.Refused)
            planned.push_back(file.WindowsPath);
    // Vectors are compared, so the report must list the kept files in the plan's order as well.
    EXPECT_EQ(report.Kept, planned);
    // Gives the rights back so that the temporary folder can be cleared away.
    fs::permissions(locked, unlocked);
}

// A folder's rights bind no process of root's: such a run is made by an ordinary user
// that owns the prefix, in a forked child whose failures its exit code reports.
TEST_P(RefusedFileTest, IsPlannedAsStayingAndReportedAsKept)
{
    TestSupport::TTempDir temp;
    // Root sees a file's read-only mode like anyone else, so only the folder case needs another
    // user.
    if (!GetParam().FolderUnwritable || ::geteuid() != 0) {
        CheckRefusedFile(GetParam(), temp.Path());
        return;
    }
    const pid_t child = ::fork();
    // This branch must end in _exit. Returning would let the child run the remaining tests and
    // destroy its copy of temp, whose folder the parent still uses.
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        bool owned = ::lchown(temp.Path().c_str(), kNobody, kNobody) == 0;
        const auto root = temp.Path() / "ordinary";
        fs::create_directory(root);
        owned = owned && ::lchown(root.c_str(), kNobody, kNobody) == 0;
        // The group is changed first, since after setuid the process no longer has the right to do
        // it.
        if (!owned || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        CheckRefusedFile(GetParam(), root);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS means something only for a child that exited normally, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << "the ordinary user's run ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "its failures are printed above (2: it could not become that user)";
    // The child's files are the ordinary user's: root removes them with the folder.
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedFileTest,
    ::testing::Values(TRefusedCase { "ReadOnlyFile", false }, TRefusedCase { "UnwritableFolder", true }),
    [](const auto& info) { return std::string(info.param.Name); });

namespace {

// Records what the window is asked, in order, and declines.
class TAskingWindow final : public IDeleteWindow {
public:
    std::vector<std::string> Log;

    TAnswer AskQuestion(const std::string& text) override
    {
        Log.push_back("ask:" + text);
        // Declining makes the run end with the question, which is therefore the last entry of the
        // log.
        return TAnswer::Nein;
    }
    void ShowMessage(const std::string& text) override { Log.push_back("message:" + text); }
    void ShowStatusPanel() override { Log.push_back("panel"); }
    void HideStatusPanel() override { Log.push_back("hide"); }
    void ShowStatus(const std::string& text) override { Log.push_back("status:" + text); }
    void BeginBusy() override { Log.push_back("busy"); }
    void EndBusy() override { Log.push_back("endbusy"); }
    void ProcessMessages() override { }
    int ReloadList() override { return 0; }
};

} // namespace

TEST(DeletionPlan, TheQuestionNamesTheItemInBoldAndSaysWhatWillGo)
{
    struct Case {
        std::uint16_t language;
        const char* valueName;
        std::string displayText; // as the item lists it
        std::string expected; // UTF-8, the question's text after the kind's question
    };
    // The first two rows differ only in language: 1031 is German, 1033 English. In the third, the
    // '|' within the name comes out as '¦', since '|' separates the parts of the question.
    const Case cases[] = {
        { 1031, "Tisch01:2", "Tisch",
            "|<b>\"Tisch\"|Geändert wird 1 Uni-Datei; gelöscht werden 3 Texturen, 1 Vorschaubild und 1 "
            "Surface-Datei." },
        { 1033, "Tisch01:2", "Tisch",
            "|<b>\"Tisch\"|1 uni-file will be changed; 3 textures, 1 preview image and 1 surface file will "
            "be "
            "deleted." },
        { 1033, "Sessel01", "Sessel | Leder",
            "|<b>\"Sessel ¦ Leder\"|1 uni-file, 2 textures, 1 preview image and 1 surface file will be "
            "deleted." },
    };
    for (const Case& c : cases) {
        TestSupport::TTempDir temp;
        const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(temp.Path() / "p");
        const Platform::TFileSystem fileSystem { Platform::TWinePrefix(host.Root) };
        const auto before = Snapshot(host.Root);
        Texts::SetInterfaceLanguage(c.language);
        TDeleteRequest request = RequestFor(host, SampleHost::FindItem(host, c.valueName));
        // The request takes the name in code page 1252, and the logged question is converted back
        // to UTF-8 before it is compared.
        request.DisplayText = Platform::Utf8ToCp1252(c.displayText);
        TDeleteTexts texts;
        texts.Question = "Q";
        texts.PlanSummary = PlanSummary;
        TAskingWindow window;
        EXPECT_EQ(RunDeleteWorkflow(window, fileSystem, request, texts, [] { return false; }),
            TDeleteOutcome::Declined);
        // Planned while the window is busy, then asked; nothing changes when declined.
        ASSERT_EQ(window.Log.size(), 3u);
        EXPECT_EQ(window.Log[0], "busy");
        EXPECT_EQ(window.Log[1], "endbusy");
        EXPECT_EQ(Platform::Cp1252ToUtf8(window.Log[2]), "ask:Q" + c.expected) << c.language;
        EXPECT_EQ(Snapshot(host.Root), before);
    }
}
