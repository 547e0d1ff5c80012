// SPDX-License-Identifier: MIT
// Restore bundles: written ahead of every change of a deletion, put back all or nothing.

#include "deleteworkflow.h"
#include "restore.h"
#include "restorebundle.h"
#include "restorejournal.h"
#include "runsettling.h"

#include "fakedeletewindow.h"
#include "fakewineserver.h"
#include "prefixfixture.h"
#include "tempdir.h"
#include "treesnapshot.h"

#include "fileerror.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Removal;
using TestSupport::TPrefixFixture;

namespace {

// How a change fails: raising before it is made (an error of our own, or one the
// platform raises with the reason the system gives), or the process ending there (a
// crash or kill -9).
struct TFault {
    const char* Name;
    int Errno; // the platform's failure; 0: a plain runtime_error
    bool Exit;
};

// A layer under the journal that counts the changes reaching the disk and fails at the
// k-th (1-based; 0: never).
class TFaultyFileSystem final : public Platform::TFileSystemDecorator {
public:
    TFaultyFileSystem(const Platform::TFileSystem& inner, int failAt, TFault fault)
        : TFileSystemDecorator(inner)
        , failAt_(failAt)
        , fault_(fault)
    {
    }
    int Changes() const { return changes_; }

    void SaveHostLines(const std::filesystem::path& file, std::string_view displayName,
        const std::vector<std::string>& lines) const override
    {
        Change(displayName);
        TFileSystemDecorator::SaveHostLines(file, displayName, lines);
    }
    bool RemoveFile(const Platform::TFileRemoval& file) const override
    {
        Change(file.DisplayName);
        return TFileSystemDecorator::RemoveFile(file);
    }
    bool MoveFileOut(const Platform::TFileRemoval& file, const Platform::TFolderHandle& target,
        const std::string& targetName) const override
    {
        Change(file.DisplayName);
        return TFileSystemDecorator::MoveFileOut(file, target, targetName);
    }
    Platform::TValueRemoval DeleteRegistryValue(
        std::string_view key, std::string_view valueName) const override
    {
        Change("user.reg");
        return TFileSystemDecorator::DeleteRegistryValue(key, valueName);
    }

private:
    void Change(std::string_view what) const
    {
        if (++changes_ != failAt_)
            return;
        if (fault_.Exit)
            ::_exit(3);
        if (fault_.Errno != 0)
            throw Platform::EFileError(std::string(what), std::strerror(fault_.Errno));
        throw std::runtime_error("injected fault");
    }

    int failAt_;
    TFault fault_;
    mutable int changes_ = 0;
};

// Sessel01 has two blocks: alone in Sessel{1}.uni (that file goes) and beside Tisch in
// Mix{2}.uni (that file is rewritten). Together they name a JPEG and a BMP texture and a
// surface file; the preview is a JPEG. Seven changes in all, the value included.
class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture_.WriteHive(std::string(TestSupport::kFurnitureSection)
            + "\"Sessel01:2\"=\"Sessel\"\n\"Tisch\"=\"Tisch\"\n\n" + std::string(TestSupport::kGadgetsSection)
            + "\"Tisch\"=\"Tischlampe\"\n");
        fixture_.Write("Import/Sessel{1}.uni",
            "function furnSessel01(a)\r\n"
            "  __furntex(\"holz.jpg\"),\"eiche\",1);\r\n"
            "furnend()\r\n");
        fixture_.Write("Import/Mix{2}.uni",
            "function furnTisch(a)\r\n"
            "  __furntex(\"tisch.jpg\"),\"tisch\",1);\r\n"
            "furnend()\r\n"
            "\r\n"
            "function furnSessel01(b)\r\n"
            "  __furntex(\"stoff\"),\"eiche\",0);\r\n"
            "furnend()\r\n"
            "\r\n");
        for (const char* file :
            { "Agency/JPG/Holz/holz.jpg", "Agency/BMP/stoff.bmp", "Agency/JPG/__fdlg_sessel01.jpg",
                "Agency/Srf/eiche.srf", "Agency/JPG/tisch.jpg", "Agency/Srf/tisch.srf" })
            fixture_.Write(file, std::string("bytes of ") + file);
        ::chmod(fixture_.Host("Agency/BMP/stoff.bmp").c_str(), 0640);
        before_ = TestSupport::SnapshotTree(fixture_.Root());
    }

    TDeleteRequest Request() const
    {
        TDeleteRequest request;
        request.Kind = TItemKind::Furniture;
        request.BlockName = "Sessel01";
        request.ValueName = "Sessel01:2";
        request.DisplayText = "Sessel";
        request.AgencyDir = "C:\\Agency\\";
        request.ImportDir = "C:\\Import\\";
        request.BundleRoot = bundles_.Path() / "deleted";
        return request;
    }

    TDeleteOutcome Delete(const Platform::TFileSystem& fileSystem, TFakeWindow* window = nullptr)
    {
        TFakeWindow fallback(fixture_.Prefix(), TItemKind::Furniture);
        return RunDeleteWorkflow(window ? *window : fallback, fileSystem, Request(), texts_);
    }

    std::filesystem::path OnlyBundle() const
    {
        const auto bundles = ListBundles(Request().BundleRoot);
        EXPECT_EQ(bundles.size(), 1u);
        return bundles.empty() ? std::filesystem::path() : bundles.front().Dir;
    }

    std::string Unchanged() const
    {
        return TestSupport::FirstDifference(before_, TestSupport::SnapshotTree(fixture_.Root()));
    }

    TPrefixFixture fixture_;
    TestSupport::TTempDir bundles_;
    TDeleteTexts texts_ = GermanTexts();
    TestSupport::TTreeSnapshot before_;
};

TEST_F(RestoreTest, ACompleteDeletionIsPutBackByteForByte)
{
    const auto holz = fixture_.Host("Agency/JPG/Holz/holz.jpg");
    struct stat old { };
    ::stat(holz.c_str(), &old);
    EXPECT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    EXPECT_FALSE(std::filesystem::exists(holz));
    EXPECT_NE(Unchanged(), "");

    const auto dir = OnlyBundle();
    const TBundleManifest manifest = LoadManifest(dir);
    EXPECT_EQ(manifest.State, TBundleState::Complete);
    EXPECT_EQ(manifest.DisplayText, "Sessel");
    EXPECT_EQ(manifest.Entries.size(), 7u);
    EXPECT_NE(dir.filename().string().find("-furniture-Sessel01"), std::string::npos) << dir;

    const TRestoreResult result = RestoreBundle(dir);
    EXPECT_TRUE(result.Restored) << DescribeConflicts(result.Conflicts);
    EXPECT_EQ(Unchanged(), "");
    EXPECT_EQ(LoadManifest(dir).State, TBundleState::Restored);
    struct stat now { };
    ::stat(holz.c_str(), &now);
    EXPECT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
}

// Every write point of the deletion, failing by a raised error and by the process ending
// there. A raised failure is put back by the run itself: the prefix is byte for byte as
// before, the bundle "undone" and the message names the failure. A process that ends
// leaves a bundle "started" that restore puts back.
TEST_F(RestoreTest, AFaultAtEveryChangeLeavesThePrefixAsItWasOrABundleThatPutsItBack)
{
    TFaultyFileSystem counting(fixture_.FileSystem(), 0, { "none", 0, false });
    {
        TestSupport::TTempDir probe;
        TDeleteRequest request = Request();
        request.BundleRoot = probe.Path() / "deleted";
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        ASSERT_EQ(RunDeleteWorkflow(window, counting, request, texts_), TDeleteOutcome::Deleted);
        ASSERT_EQ(counting.Changes(), 7);
        ASSERT_TRUE(RestoreBundle(ListBundles(request.BundleRoot).front().Dir).Restored);
        ASSERT_EQ(Unchanged(), "");
    }
    const TFault faults[] = {
        { "Raise", 0, false },
        { "FileTooLarge", EFBIG, false },
        { "DiskFull", ENOSPC, false },
        { "IoError", EIO, false },
        { "PermissionLost", EACCES, false },
        { "Exit", 0, true },
    };
    for (const TFault& fault : faults) {
        for (int k = 1; k <= counting.Changes(); ++k) {
            const std::string what = std::string(fault.Name) + " at change " + std::to_string(k);
            const auto dirOf = [&] { return OnlyBundle(); };
            if (!fault.Exit) {
                TFaultyFileSystem faulty(fixture_.FileSystem(), k, fault);
                TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
                TDeleteReport report;
                EXPECT_EQ(
                    RunDeleteWorkflow(window, faulty, Request(), texts_, {}, &report), TDeleteOutcome::Failed)
                    << what;
                EXPECT_EQ(Unchanged(), "") << what;
                const std::string reason = fault.Errno ? std::strerror(fault.Errno) : "injected fault";
                EXPECT_NE(report.Failure.find(reason), std::string::npos) << what << ": " << report.Failure;
                EXPECT_TRUE(report.NotPutBack.empty()) << what;
                const auto message = std::find_if(window.Log.begin(), window.Log.end(),
                    [](const std::string& line) { return line.rfind("message:", 0) == 0; });
                ASSERT_NE(message, window.Log.end()) << what;
                EXPECT_EQ(*message, "message:" + Fill(texts_.Failed, report.Failure)) << what;
                EXPECT_EQ(window.Log[window.Log.size() - 3], "status:Fehler") << what;
                EXPECT_EQ(LoadManifest(dirOf()).State, TBundleState::Undone) << what;
            } else {
                const pid_t child = ::fork();
                if (child == 0) {
                    TFaultyFileSystem faulty(fixture_.FileSystem(), k, fault);
                    try {
                        Delete(faulty);
                    } catch (...) {
                    }
                    ::_exit(0);
                }
                int status = 0;
                ::waitpid(child, &status, 0);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << what;
                const auto dir = dirOf();
                EXPECT_EQ(LoadManifest(dir).State, TBundleState::Started) << what;
                const auto interrupted = FindInterruptedBundle(Request().BundleRoot, fixture_.Root());
                EXPECT_TRUE(interrupted && interrupted->Dir == dir) << what;
                const TRestoreResult result = RestoreBundle(dir);
                EXPECT_TRUE(result.Restored) << what << ": " << DescribeConflicts(result.Conflicts);
                EXPECT_EQ(Unchanged(), "") << what;
            }
            std::filesystem::remove_all(dirOf());
        }
    }
}

// The process's file-size limit below the hive's size: found before anything changes, in
// a child that has the limit (and ignores SIGXFSZ, as the programs do).
TEST_F(RestoreTest, AFileSizeLimitBelowTheHivesSizeStopsTheRunBeforeAnyChange)
{
    const std::uint64_t hiveSize = fixture_.Hive().size();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {
            hiveSize - 1, hiveSize - 1
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        const TDeleteOutcome outcome = Delete(fixture_.FileSystem(), &window);
        const std::string told = window.Log.size() > 1 ? window.Log[1] : "";
        [[maybe_unused]] const auto written = ::write(pipeFds[1], told.data(), told.size());
        ::_exit(outcome == TDeleteOutcome::Failed ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(told.find("user.reg"), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(EFBIG)), std::string::npos) << told;
    EXPECT_EQ(Unchanged(), "");
    EXPECT_TRUE(ListBundles(Request().BundleRoot).empty());
}

struct TConflictCase {
    const char* Name;
    std::function<void(RestoreTest&, const std::filesystem::path& bundle)> Plant;
    const char* Named; // part of the conflict's path; nullptr: no conflict
};

class RestoreConflictTest : public RestoreTest, public ::testing::WithParamInterface<TConflictCase> {
public:
    TPrefixFixture& Fixture() { return fixture_; }
};

TEST_P(RestoreConflictTest, NothingChangesAndTheConflictIsNamed)
{
    ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    const auto dir = OnlyBundle();
    std::unique_ptr<TestSupport::TFakeWineServer> server;
    if (std::string_view(GetParam().Name) == "PlannerRunning") {
        server = std::make_unique<TestSupport::TFakeWineServer>(
            fixture_.Root() / "run" / TestSupport::ServerFolderFor(fixture_.Root()), std::nullopt);
        ASSERT_TRUE(server->Ready());
    } else {
        GetParam().Plant(*this, dir);
    }
    const auto planted = TestSupport::SnapshotTree(fixture_.Root());
    const TRestoreResult result = RestoreBundle(dir);
    if (!GetParam().Named) {
        EXPECT_TRUE(result.Restored) << DescribeConflicts(result.Conflicts);
        return;
    }
    EXPECT_FALSE(result.Restored);
    ASSERT_EQ(result.Conflicts.size(), 1u) << DescribeConflicts(result.Conflicts);
    EXPECT_NE(result.Conflicts.front().Path.find(GetParam().Named), std::string::npos)
        << DescribeConflicts(result.Conflicts);
    EXPECT_EQ(TestSupport::FirstDifference(planted, TestSupport::SnapshotTree(fixture_.Root())), "");
    EXPECT_EQ(LoadManifest(dir).State, TBundleState::Complete);
}

std::string SavedNameOf(const std::filesystem::path& bundle, std::string_view windowsPath)
{
    for (const TBundleEntry& entry : LoadManifest(bundle).Entries)
        if (entry.WindowsPath == windowsPath)
            return entry.Saved;
    return {};
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestoreConflictTest,
    ::testing::Values(TConflictCase { "ScriptChangedSince",
                          [](RestoreTest& t, const auto&) {
                              auto& f = static_cast<RestoreConflictTest&>(t).Fixture();
                              f.Write("Import/Mix{2}.uni", "edited by hand\r\n");
                          },
                          "Mix{2}.uni" },
        TConflictCase { "RemovedScriptsPlaceTaken",
            [](RestoreTest& t, const auto&) {
                static_cast<RestoreConflictTest&>(t).Fixture().Write("Import/Sessel{1}.uni", "a new file");
            },
            "Sessel{1}.uni" },
        TConflictCase { "PicturesPlaceTaken",
            [](RestoreTest& t, const auto&) {
                static_cast<RestoreConflictTest&>(t).Fixture().Write("Agency/JPG/Holz/holz.jpg", "other");
            },
            "holz.jpg" },
        TConflictCase { "SameBytesAtThePlaceIsNoConflict",
            [](RestoreTest& t, const auto&) {
                static_cast<RestoreConflictTest&>(t).Fixture().Write(
                    "Agency/JPG/Holz/holz.jpg", "bytes of Agency/JPG/Holz/holz.jpg");
            },
            nullptr },
        TConflictCase { "PicturesFolderIsALinkNow",
            [](RestoreTest& t, const auto&) {
                auto& f = static_cast<RestoreConflictTest&>(t).Fixture();
                std::filesystem::remove_all(f.Host("Agency/JPG/Holz"));
                f.MakeDir("Outside");
                std::filesystem::create_directory_symlink(f.Host("Outside"), f.Host("Agency/JPG/Holz"));
            },
            "holz.jpg" },
        TConflictCase { "SavedCopyMissing",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                std::filesystem::remove(
                    bundle / kSavedFilesFolder / SavedNameOf(bundle, "C:\\Agency\\Srf\\eiche.srf"));
            },
            "eiche.srf" },
        TConflictCase { "ValueBackWithOtherData",
            [](RestoreTest& t, const auto&) {
                auto& f = static_cast<RestoreConflictTest&>(t).Fixture();
                f.WriteHive(std::string(TestSupport::kFurnitureSection)
                    + "\"Sessel01:2\"=\"Anders\"\n\"Tisch\"=\"Tisch\"\n\n"
                    + std::string(TestSupport::kGadgetsSection) + "\"Tisch\"=\"Tischlampe\"\n");
            },
            "Sessel01:2" },
        TConflictCase { "PlannerRunning", [](RestoreTest&, const auto&) {}, "zorvik-test" }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RestoreTest, APlannerStartedBeforeTheRegistryStepIsUndoneFromTheBundle)
{
    std::unique_ptr<TestSupport::TFakeWineServer> server;
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    window.HookStatus = texts_.DeletingRegistry;
    window.Hook = [&] {
        server = std::make_unique<TestSupport::TFakeWineServer>(
            fixture_.Root() / "run" / TestSupport::ServerFolderFor(fixture_.Root()), std::nullopt);
    };
    EXPECT_EQ(Delete(fixture_.FileSystem(), &window), TDeleteOutcome::PlannerStarted);
    ASSERT_TRUE(server && server->Ready());
    server.reset();
    std::filesystem::remove_all(fixture_.Root() / "run");
    EXPECT_EQ(Unchanged(), "");
    EXPECT_EQ(LoadManifest(OnlyBundle()).State, TBundleState::Undone);
    EXPECT_EQ(window.Log.back(), "hide");
    EXPECT_EQ(window.Log[window.Log.size() - 3], "status:Fehler");
    EXPECT_EQ(window.Log[window.Log.size() - 4], "message:" + texts_.PlannerRunning);
}

TEST_F(RestoreTest, AnUndoThatMeetsAConflictIsOfferedBackAtTheNextStart)
{
    std::unique_ptr<TestSupport::TFakeWineServer> server;
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    window.HookStatus = texts_.DeletingRegistry;
    window.Hook = [&] {
        fixture_.Write("Agency/JPG/Holz/holz.jpg", "a new picture");
        server = std::make_unique<TestSupport::TFakeWineServer>(
            fixture_.Root() / "run" / TestSupport::ServerFolderFor(fixture_.Root()), std::nullopt);
    };
    EXPECT_EQ(Delete(fixture_.FileSystem(), &window), TDeleteOutcome::PlannerStarted);
    ASSERT_TRUE(server && server->Ready());
    // The message names what could not be put back.
    EXPECT_EQ(window.Log[window.Log.size() - 4],
        "message:"
            + Fill(texts_.NotUndone, texts_.PlannerRunning,
                "C:\\Agency\\JPG\\Holz\\holz.jpg: another file is at its place now"));
    server.reset();
    const auto dir = OnlyBundle();
    EXPECT_EQ(LoadManifest(dir).State, TBundleState::Started);
    const auto interrupted = FindInterruptedBundle(Request().BundleRoot, fixture_.Root());
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->Dir, dir);
    const TRestoreResult result = RestoreBundle(dir);
    EXPECT_FALSE(result.Restored);
    ASSERT_EQ(result.Conflicts.size(), 1u) << DescribeConflicts(result.Conflicts);
    EXPECT_NE(result.Conflicts.front().Path.find("holz.jpg"), std::string::npos);
}

// Runs a hook right after the registry write returned: the rename of the new hive into
// place is done, and the planner's server may start now.
class TAfterHiveWrite final : public Platform::TFileSystemDecorator {
public:
    TAfterHiveWrite(const Platform::TFileSystem& inner, std::function<void()> hook)
        : TFileSystemDecorator(inner)
        , hook_(std::move(hook))
    {
    }
    Platform::TValueRemoval DeleteRegistryValue(
        std::string_view key, std::string_view valueName) const override
    {
        const Platform::TValueRemoval result = TFileSystemDecorator::DeleteRegistryValue(key, valueName);
        hook_();
        return result;
    }

private:
    std::function<void()> hook_;
};

// A server that starts just after the hive without the value took its place may have read
// either version. Files and hive go back, the user is told as for a planner that started,
// and the bundle stays unsettled: a start without the planner puts the value back if the
// server wrote its copy without it, and leaves the hive alone if it kept it.
TEST_F(RestoreTest, AServerThatStartsAfterTheHiveWriteEndsConsistentEitherWay)
{
    const std::string hiveWithout = [&] {
        std::string hive = fixture_.Hive();
        const std::string line = "\"Sessel01:2\"=\"Sessel\"\n";
        hive.erase(hive.find(line), line.size());
        return hive;
    }();
    for (const bool serverDropsTheValue : { true, false }) {
        const std::string what
            = serverDropsTheValue ? "server read the new hive" : "server read the old hive";
        std::unique_ptr<TestSupport::TFakeWineServer> server;
        const auto serverFolder = fixture_.Root() / "run" / TestSupport::ServerFolderFor(fixture_.Root());
        TAfterHiveWrite seam(fixture_.FileSystem(),
            [&] { server = std::make_unique<TestSupport::TFakeWineServer>(serverFolder, std::nullopt); });
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        EXPECT_EQ(Delete(seam, &window), TDeleteOutcome::PlannerStarted) << what;
        ASSERT_TRUE(server && server->Ready()) << what;
        EXPECT_EQ(window.Log[window.Log.size() - 4], "message:" + texts_.PlannerRunning) << what;
        EXPECT_EQ(window.Log[window.Log.size() - 3], "status:Fehler") << what;
        const auto dir = OnlyBundle();
        EXPECT_EQ(LoadManifest(dir).State, TBundleState::Unsettled) << what;
        // While the server runs, nothing is settled.
        EXPECT_EQ(SettleUndoneRuns(Request().BundleRoot, fixture_.Root()), 0) << what;
        EXPECT_EQ(LoadManifest(dir).State, TBundleState::Unsettled) << what;

        // The server ends and writes its copy of the registry.
        if (serverDropsTheValue)
            std::ofstream(fixture_.Root() / "user.reg", std::ios::binary | std::ios::trunc) << hiveWithout;
        server.reset();
        std::filesystem::remove_all(fixture_.Root() / "run");
        EXPECT_EQ(SettleUndoneRuns(Request().BundleRoot, fixture_.Root()), serverDropsTheValue ? 1 : 0)
            << what;
        EXPECT_EQ(LoadManifest(dir).State, TBundleState::Undone) << what;
        EXPECT_EQ(Unchanged(), "") << what;
        std::filesystem::remove_all(dir);
    }
}

// Two deletions of one prefix at once (a forked child holds the prefix mid-run): the
// second either waits for the first and then deletes its own item, or gives up after its
// wait with the message and changes nothing. Never is a value kept while its files went.
struct TConcurrentCase {
    const char* Name;
    int SecondWaitMs;
    TDeleteOutcome SecondOutcome;
};

class ConcurrentDeletionTest : public RestoreTest, public ::testing::WithParamInterface<TConcurrentCase> { };

TEST_P(ConcurrentDeletionTest, TheSecondWaitsOrChangesNothing)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(ready[0]);
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        window.HookStatus = kTextures;
        window.Hook = [&] {
            if (ready[1] < 0)
                return;
            [[maybe_unused]] const auto n = ::write(ready[1], "x", 1);
            ::close(std::exchange(ready[1], -1));
            ::usleep(400 * 1000);
        };
        ::_exit(Delete(fixture_.FileSystem(), &window) == TDeleteOutcome::Deleted ? 0 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the first run reached its textures";
    ::close(ready[0]);

    TDeleteRequest tisch = Request();
    tisch.BlockName = "Tisch";
    tisch.ValueName = "Tisch";
    tisch.DisplayText = "Tisch";
    tisch.LockWaitMs = GetParam().SecondWaitMs;
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    const TDeleteOutcome second = RunDeleteWorkflow(window, fixture_.FileSystem(), tisch, texts_);
    const bool firstStillRunning = ::waitpid(first, nullptr, WNOHANG) == 0;
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(second, GetParam().SecondOutcome);
    const std::string hive = fixture_.Hive();
    EXPECT_EQ(hive.find("Sessel01"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fixture_.Host("Agency/JPG/Holz/holz.jpg")));
    if (second == TDeleteOutcome::OtherRunning) {
        EXPECT_TRUE(firstStillRunning);
        EXPECT_EQ(window.Log,
            (std::vector<std::string> { "ask:" + texts_.Question, "message:" + texts_.OtherRunning }));
        EXPECT_NE(hive.find("\"Tisch\"=\"Tisch\""), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(fixture_.Host("Agency/Srf/tisch.srf")));
        EXPECT_EQ(ListBundles(Request().BundleRoot).size(), 1u);
    } else {
        // The furniture Tisch went with its texture and surface; the gadget stays.
        EXPECT_EQ(hive.find("\"Tisch\"=\"Tisch\""), std::string::npos);
        EXPECT_NE(hive.find("\"Tisch\"=\"Tischlampe\""), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(fixture_.Host("Agency/Srf/tisch.srf")));
        EXPECT_EQ(ListBundles(Request().BundleRoot).size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, ConcurrentDeletionTest,
    ::testing::Values(TConcurrentCase { "GivesUpAfterItsWait", 100, TDeleteOutcome::OtherRunning },
        TConcurrentCase { "WaitsForTheFirst", 5000, TDeleteOutcome::Deleted }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RestoreTest, TheNewestHundredBundlesAreKept)
{
    const auto root = Request().BundleRoot;
    for (int i = 0; i < 102; ++i) {
        TBundleManifest head;
        head.Prefix = fixture_.Root();
        head.BlockName = "B" + std::to_string(i);
        char time[40];
        std::snprintf(time, sizeof time, "2026-01-01T00:00:%02d.%03dZ", i / 10, i % 10);
        head.StartTime = time;
        TRestoreJournal(fixture_.FileSystem(), root, head).Finish(TBundleState::Complete);
    }
    EXPECT_EQ(ListBundles(root).size(), 102u);
    EXPECT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    const auto kept = ListBundles(root);
    ASSERT_EQ(kept.size(), kKeptBundles);
    EXPECT_EQ(kept.front().Manifest.BlockName, "Sessel01");
    EXPECT_EQ(kept.back().Manifest.BlockName, "B3") << "B0 to B2 are the oldest";
}

TEST_F(RestoreTest, AFileWithANameAtTheFileSystemsLimitIsSavedAndPutBack)
{
    const std::string name = std::string(251, 'n') + ".jpg";
    const auto file = fixture_.Write("Agency/JPG/" + name, "long");
    const auto before = TestSupport::SnapshotTree(fixture_.Root());
    TBundleManifest head;
    head.Prefix = fixture_.Root();
    head.BlockName = "Lang";
    const TRestoreJournal journal(fixture_.FileSystem(), Request().BundleRoot, head);
    Platform::TFileRemoval removal;
    removal.HostPath = file;
    removal.EntryName = file.string();
    ASSERT_TRUE(journal.RemoveFile(removal));
    EXPECT_FALSE(std::filesystem::exists(file));
    journal.Finish(TBundleState::Complete);
    EXPECT_TRUE(RestoreBundle(journal.BundleDir()).Restored);
    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(fixture_.Root())), "");
}

// A file that takes a removed file's place after the checks is never replaced: here the
// same picture was removed twice in one bundle (made again in between), so putting back
// the newer removal takes the place the older one needs. Once with the bundle on the
// prefix's file system (a rename) and once on another (a copy), where one is at hand.
TEST_F(RestoreTest, PuttingBackNeverReplacesAFileThatTookThePlace)
{
    char pattern[] = "/dev/shm/zorvik-restore-XXXXXX";
    struct stat here { };
    struct stat shm { };
    const bool otherFileSystem = ::stat(bundles_.Path().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0
        && here.st_dev != shm.st_dev && ::mkdtemp(pattern) != nullptr;
    std::vector<std::filesystem::path> roots { bundles_.Path() / "same" };
    if (otherFileSystem)
        roots.emplace_back(pattern);
    for (const auto& root : roots) {
        const auto picture = fixture_.Write("Agency/JPG/twice.jpg", "first");
        TBundleManifest head;
        head.Prefix = fixture_.Root();
        head.BlockName = "Twice";
        const TRestoreJournal journal(fixture_.FileSystem(), root, head);
        Platform::TFileRemoval removal;
        removal.HostPath = picture;
        removal.EntryName = picture.string();
        ASSERT_TRUE(journal.RemoveFile(removal));
        fixture_.Write("Agency/JPG/twice.jpg", "second");
        ASSERT_TRUE(journal.RemoveFile(removal));
        journal.Finish(TBundleState::Complete);

        try {
            RestoreBundle(journal.BundleDir());
            ADD_FAILURE() << root << ": the second put-back went through";
        } catch (const Platform::EFileError& error) {
            EXPECT_NE(error.Reason().find("took its place"), std::string::npos) << error.Reason();
        }
        EXPECT_EQ(Platform::ReadFileBytes(picture), "second") << root;
        const auto saved
            = journal.BundleDir() / kSavedFilesFolder / LoadManifest(journal.BundleDir()).Entries[0].Saved;
        const bool keptInBundle = std::filesystem::exists(saved);
        const bool keptBeside = std::filesystem::exists(
            picture.parent_path() / (".zorvik-restore-" + saved.filename().string()));
        EXPECT_TRUE(keptInBundle || keptBeside) << root << ": the first picture is kept somewhere";
        std::filesystem::remove(picture.parent_path() / (".zorvik-restore-" + saved.filename().string()));
        std::filesystem::remove(picture);
    }
    if (otherFileSystem)
        std::filesystem::remove_all(pattern);
}

TEST(RestoreBundleFiles, AManifestKeepsEveryByteOfItsStrings)
{
    TestSupport::TTempDir temp;
    TBundleManifest manifest;
    manifest.Prefix = temp.Path()
        / "pr\xff\xfe"
          "fix";
    manifest.Kind = TItemKind::Gadget;
    manifest.ValueName = "Uhr \x80\x81\xc4:1";
    manifest.DisplayText = "\"Uhr\" | \xe4";
    manifest.BlockName = "Uhr";
    manifest.StartTime = "2026-12-22T07:31:12.345Z";
    TBundleEntry entry;
    entry.Kind = TBundleEntryKind::RegistryValue;
    entry.Key = "Software\\vinta";
    entry.ValueName = manifest.ValueName;
    entry.Lines = "\"Uhr\"=hex:00,\\\n  01\n";
    manifest.Entries.push_back(entry);
    entry.Kind = TBundleEntryKind::FileRemoval;
    entry.HostPath = temp.Path() / "a\x01\xc3.jpg";
    entry.WindowsPath = "C:\\a\x01\xc4.jpg";
    entry.Saved = "0001-a.jpg";
    manifest.Entries.push_back(entry);
    SaveManifest(temp.Path(), manifest);
    const TBundleManifest loaded = LoadManifest(temp.Path());
    EXPECT_EQ(loaded.Prefix, manifest.Prefix);
    EXPECT_EQ(loaded.Kind, TItemKind::Gadget);
    EXPECT_EQ(loaded.ValueName, manifest.ValueName);
    EXPECT_EQ(loaded.DisplayText, manifest.DisplayText);
    ASSERT_EQ(loaded.Entries.size(), 2u);
    EXPECT_EQ(loaded.Entries[0].Lines, manifest.Entries[0].Lines);
    EXPECT_EQ(loaded.Entries[1].HostPath, manifest.Entries[1].HostPath);
    EXPECT_EQ(loaded.Entries[1].WindowsPath, manifest.Entries[1].WindowsPath);

    // A manifest must not send restore outside its bundle.
    TestSupport::TTempDir other;
    entry.Saved = "../../etc/passwd";
    manifest.Entries = { entry };
    SaveManifest(other.Path(), manifest);
    EXPECT_THROW(LoadManifest(other.Path()), EBundleError);
}

} // namespace
