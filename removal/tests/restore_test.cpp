// SPDX-License-Identifier: MIT
// Restore bundles: written ahead of every change of a deletion, put back all or nothing.

#include "bundleroom.h"
#include "deleteworkflow.h"
#include "deletionplan.h"
#include "entryops.h"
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

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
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
// k-th (1-based; 0: never). A script's save counts three times: before its new file is
// written, once it is written (before the journal keeps the original), and after the
// journal kept it, just before the rename.
class TFaultyFileSystem final : public Platform::TFileSystemDecorator {
public:
    // The count runs over the whole life of the object, so each run with a fault needs a new one.
    TFaultyFileSystem(const Platform::TFileSystem& inner, int failAt, TFault fault)
        : TFileSystemDecorator(inner)
        , failAt_(failAt)
        , fault_(fault)
    {
    }
    int Changes() const { return changes_; }

    void ReplaceHostLines(const std::filesystem::path& file, std::string_view displayName,
        const Platform::TTextLines& lines, const std::function<void()>& beforeReplace) const override
    {
        Change(displayName);
        TFileSystemDecorator::ReplaceHostLines(file, displayName, lines, [&] {
            Change(displayName);
            if (beforeReplace)
                beforeReplace();
            Change(displayName);
        });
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
// surface file; the preview is a JPEG. Seven changes in all, the value included (nine
// steps for the fault layer, which counts the rewrite's three).
class RestoreTest : public ::testing::Test {
public:
    void SetUp() override
    {
        WriteHive("\"Sessel01:2\"=\"Sessel\"\n\"Tisch\"=\"Tisch\"\n");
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

    // The planner's directories, then the furniture key with these values, then the gadgets.
    void WriteHive(const std::string& furniture) const
    {
        fixture_.WriteHive(std::string(kDirectoriesSection) + std::string(TestSupport::kFurnitureSection)
            + furniture + "\n" + std::string(TestSupport::kGadgetsSection) + "\"Tisch\"=\"Tischlampe\"\n");
    }

    static constexpr std::string_view kDirectoriesSection
        = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1797901470\n"
          "\"Agency\"=\"C:\\\\Agency\"\n\"ImportUNI\"=\"C:\\\\Import\"\n\"PathName\"=\"C:\\\\Plansmith\"\n\n";

    // Built anew on each call, so a test may alter its copy. The bundle folder lies outside the
    // prefix; otherwise the bundle itself would show up as a difference in Unchanged.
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

    // Without a window given, a throwaway one stands in; tests that hook into the deletion or read
    // its log pass their own.
    TDeleteOutcome Delete(const Platform::TFileSystem& fileSystem, TFakeWindow* window = nullptr)
    {
        TFakeWindow fallback(fixture_.Prefix(), TItemKind::Furniture);
        return RunDeleteWorkflow(window ? *window : fallback, fileSystem, Request(), texts_);
    }

    // For tests in which exactly one bundle may exist. EXPECT does not stop the function, so the
    // empty path avoids calling front() on an empty list.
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
    const auto mix = fixture_.Host("Import/Mix{2}.uni");
    // The rewritten script comes back with its time and, where the user may, its owner.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { 1600000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, mix.c_str(), times, 0), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(mix.c_str(), 4321, 4322), 0);
    }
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
    struct stat script { };
    ::stat(mix.c_str(), &script);
    EXPECT_EQ(script.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(script.st_mtim.tv_nsec, 123456789);
    if (root) {
        EXPECT_EQ(script.st_uid, 4321u);
        EXPECT_EQ(script.st_gid, 4322u);
    }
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
        ASSERT_EQ(counting.Changes(), 9);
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
                // The bundle keeps no second name of the script left in place.
                EXPECT_EQ(std::filesystem::hard_link_count(fixture_.Host("Import/Mix{2}.uni")), 1u) << what;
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
                EXPECT_EQ(std::filesystem::hard_link_count(fixture_.Host("Import/Mix{2}.uni")), 1u) << what;
            }
            std::filesystem::remove_all(dirOf());
        }
    }
}

// A large reading's checksum made beside the parse is handed out only for those very
// bytes, never for another reading, even one with the same content.
TEST(ReadingChecksum, AnswersOnlyForTheBytesItWasStartedOn)
{
    const auto bytes = std::make_shared<const std::string>(std::string(1 << 20, 'x'));
    const auto same = std::make_shared<const std::string>(*bytes);
    TReadingChecksum checksum;
    EXPECT_FALSE(checksum.Of(bytes));
    checksum.Start(bytes);
    EXPECT_FALSE(checksum.Of(same));
    EXPECT_FALSE(checksum.Of(nullptr));
    EXPECT_EQ(checksum.Of(bytes), Sha256Hex(*bytes));
    checksum.Start(same);
    EXPECT_FALSE(checksum.Of(bytes));
    EXPECT_EQ(checksum.Of(same), Sha256Hex(*same));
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

void WriteBytes(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a conflict row plants after the deletion, given the test and the bundle folder.
using TPlant = std::function<void(RestoreTest&, const std::filesystem::path& bundle)>;

struct TConflictCase {
    const char* Name;
    TPlant Plant;
    const char* Named; // part of the conflict's path; nullptr: no conflict
};

class RestoreConflictTest : public RestoreTest, public ::testing::WithParamInterface<TConflictCase> {
public:
    TPrefixFixture& Fixture() { return fixture_; }
    const std::filesystem::path& Outside() const { return outside_.Path(); }

    // dosdevices/z: as every prefix has it, to the root of the host: here a folder of its
    // own that stands for everything outside the prefix.
    void LinkDriveZ() const
    {
        std::filesystem::create_directory_symlink(outside_.Path(), fixture_.Root() / "dosdevices" / "z:");
    }

protected:
    TestSupport::TTempDir outside_;
};

TEST_P(RestoreConflictTest, NothingChangesAndTheConflictIsNamed)
{
    outside_.Write("victim{1}.uni", "a file outside the prefix");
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
    const auto outside = TestSupport::SnapshotTree(outside_.Path());
    const auto bundle = TestSupport::SnapshotTree(dir);
    const TRestoreResult result = RestoreBundle(dir);
    if (!GetParam().Named) {
        EXPECT_TRUE(result.Restored) << DescribeConflicts(result.Conflicts);
        EXPECT_EQ(Unchanged(), "");
        return;
    }
    EXPECT_FALSE(result.Restored);
    ASSERT_EQ(result.Conflicts.size(), 1u) << DescribeConflicts(result.Conflicts);
    EXPECT_NE(result.Conflicts.front().Path.find(GetParam().Named), std::string::npos)
        << DescribeConflicts(result.Conflicts);
    EXPECT_EQ(TestSupport::FirstDifference(planted, TestSupport::SnapshotTree(fixture_.Root())), "");
    EXPECT_EQ(TestSupport::FirstDifference(outside, TestSupport::SnapshotTree(outside_.Path())), "");
    EXPECT_EQ(TestSupport::FirstDifference(bundle, TestSupport::SnapshotTree(dir)), "");
}

std::string SavedNameOf(const std::filesystem::path& bundle, std::string_view windowsPath)
{
    for (const TBundleEntry& entry : LoadManifest(bundle).Entries)
        if (entry.WindowsPath == windowsPath)
            return entry.Saved;
    return {};
}

// Changes the bundle's manifest: edit gets its entries.
void EditManifest(
    const std::filesystem::path& bundle, const std::function<void(std::vector<TBundleEntry>&)>& edit)
{
    TBundleManifest manifest = LoadManifest(bundle);
    edit(manifest.Entries);
    SaveManifest(bundle, manifest);
}

// A saved file of the bundle's own, with the entry that would put it back at hostPath.
TBundleEntry PlantedEntry(const std::filesystem::path& bundle, TBundleEntryKind kind,
    Platform::TFileRole role, const std::filesystem::path& hostPath, const std::string& windowsPath,
    const std::string& bytes)
{
    TBundleEntry entry;
    entry.Kind = kind;
    entry.Role = role;
    entry.HostPath = hostPath;
    entry.WindowsPath = windowsPath;
    entry.Saved = "0099-planted";
    entry.OriginalSha256 = Sha256Hex(bytes);
    WriteBytes(bundle / kSavedFilesFolder / entry.Saved, bytes);
    return entry;
}

TBundleEntry* EntryOf(std::vector<TBundleEntry>& entries, std::string_view windowsPath)
{
    for (TBundleEntry& entry : entries)
        if (entry.WindowsPath == windowsPath)
            return &entry;
    return nullptr;
}

TBundleEntry* ValueEntry(std::vector<TBundleEntry>& entries)
{
    for (TBundleEntry& entry : entries)
        if (entry.Kind == TBundleEntryKind::RegistryValue)
            return &entry;
    return nullptr;
}

RestoreConflictTest& Of(RestoreTest& t)
{
    return static_cast<RestoreConflictTest&>(t);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestoreConflictTest,
    ::testing::Values(TConflictCase { "ScriptChangedSince",
                          [](RestoreTest& t, const auto&) {
                              Of(t).Fixture().Write("Import/Mix{2}.uni", "edited by hand\r\n");
                          },
                          "Mix{2}.uni" },
        TConflictCase { "RemovedScriptsPlaceTaken",
            [](RestoreTest& t, const auto&) { Of(t).Fixture().Write("Import/Sessel{1}.uni", "a new file"); },
            "Sessel{1}.uni" },
        TConflictCase { "PicturesPlaceTaken",
            [](RestoreTest& t, const auto&) { Of(t).Fixture().Write("Agency/JPG/Holz/holz.jpg", "other"); },
            "holz.jpg" },
        TConflictCase { "SameBytesAtThePlaceIsNoConflict",
            [](RestoreTest& t, const auto&) {
                Of(t).Fixture().Write("Agency/JPG/Holz/holz.jpg", "bytes of Agency/JPG/Holz/holz.jpg");
            },
            nullptr },
        // The planner's file system is blind to case: a second spelling would stand beside it.
        TConflictCase { "PictureInOtherCase",
            [](RestoreTest& t, const auto&) { Of(t).Fixture().Write("Agency/JPG/Holz/HOLZ.jpg", "other"); },
            "holz.jpg" },
        TConflictCase { "RemovedScriptInOtherCase",
            [](RestoreTest& t, const auto&) { Of(t).Fixture().Write("Import/sessel{1}.UNI", "other"); },
            "Sessel{1}.uni" },
        TConflictCase { "SurfaceFileInOtherCase",
            [](RestoreTest& t, const auto&) { Of(t).Fixture().Write("Agency/Srf/EICHE.srf", "other"); },
            "eiche.srf" },
        TConflictCase { "PicturesFolderIsALinkNow",
            [](RestoreTest& t, const auto&) {
                auto& f = Of(t).Fixture();
                std::filesystem::remove_all(f.Host("Agency/JPG/Holz"));
                f.MakeDir("Outside");
                std::filesystem::create_directory_symlink(f.Host("Outside"), f.Host("Agency/JPG/Holz"));
            },
            "holz.jpg" },
        // Its folder lies inside the tree the deletion acts on: made again like its parent.
        TConflictCase { "PicturesFolderGoneIsMadeAgain",
            [](RestoreTest& t, const auto&) {
                std::filesystem::remove_all(Of(t).Fixture().Host("Agency/JPG/Holz"));
            },
            nullptr },
        TConflictCase { "SavedCopyMissing",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                std::filesystem::remove(
                    bundle / kSavedFilesFolder / SavedNameOf(bundle, "C:\\Agency\\Srf\\eiche.srf"));
            },
            "eiche.srf" },
        // An older version's restore, cut off across file systems, left the copy beside
        // its place and the bundle without it: completed from there.
        TConflictCase { "StagedCopyOfAnOlderRestore",
            [](RestoreTest& t, const std::filesystem::path& bundle) {
                const std::string saved = SavedNameOf(bundle, "C:\\Agency\\Srf\\eiche.srf");
                std::filesystem::rename(bundle / kSavedFilesFolder / saved,
                    Of(t).Fixture().Host("Agency/Srf") / (".zorvik-restore-" + saved));
            },
            nullptr },
        TConflictCase { "SavedScriptChanged",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                WriteBytes(
                    bundle / kSavedFilesFolder / SavedNameOf(bundle, "C:\\Import\\Sessel{1}.uni"), "changed");
            },
            "Sessel{1}.uni" },
        TConflictCase { "SavedSurfaceFileChanged",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                WriteBytes(bundle / kSavedFilesFolder / SavedNameOf(bundle, "C:\\Agency\\Srf\\eiche.srf"),
                    "changed");
            },
            "eiche.srf" },
        TConflictCase { "ValueBackWithOtherData",
            [](RestoreTest& t, const auto&) {
                t.WriteHive("\"Sessel01:2\"=\"Anders\"\n\"Tisch\"=\"Tisch\"\n");
            },
            "Sessel01:2" },
        TConflictCase { "PlannerRunning", [](RestoreTest&, const auto&) {}, "zorvik-test" },
        // Manifests that try to reach past the places a deletion acts on.
        TConflictCase { "FileThroughDriveZ",
            [](RestoreTest& t, const std::filesystem::path& bundle) {
                Of(t).LinkDriveZ();
                const auto host = Of(t).Fixture().Root() / "dosdevices" / "z:" / "planted.jpg";
                EditManifest(bundle, [&](auto& entries) {
                    entries.push_back(PlantedEntry(bundle, TBundleEntryKind::FileRemoval,
                        Platform::TFileRole::Picture, host, "Z:\\planted.jpg", "planted"));
                });
            },
            "planted.jpg" },
        TConflictCase { "RewriteThroughDriveZ",
            [](RestoreTest& t, const std::filesystem::path& bundle) {
                Of(t).LinkDriveZ();
                const auto host = Of(t).Fixture().Root() / "dosdevices" / "z:" / "victim{1}.uni";
                EditManifest(bundle, [&](auto& entries) {
                    TBundleEntry entry = PlantedEntry(bundle, TBundleEntryKind::ScriptRewrite,
                        Platform::TFileRole::Script, host, "Z:\\victim{1}.uni", "overwritten");
                    entry.WrittenSha256 = Sha256Hex("a file outside the prefix");
                    entries.push_back(entry);
                });
            },
            "victim{1}.uni" },
        TConflictCase { "FileClimbingOutOfItsTree",
            [](RestoreTest& t, const std::filesystem::path& bundle) {
                const auto host = Of(t).Fixture().Root() / "dosdevices" / "c:" / "Agency" / "JPG" / ".."
                    / ".." / "planted.jpg";
                EditManifest(bundle, [&](auto& entries) {
                    entries.push_back(PlantedEntry(bundle, TBundleEntryKind::FileRemoval,
                        Platform::TFileRole::Picture, host, "C:\\planted.jpg", "planted"));
                });
            },
            "planted.jpg" },
        TConflictCase { "SurfaceFileBelowSrf",
            [](RestoreTest& t, const std::filesystem::path& bundle) {
                Of(t).Fixture().MakeDir("Agency/Srf/tief");
                const auto host
                    = Of(t).Fixture().Root() / "dosdevices" / "c:" / "Agency" / "Srf" / "tief" / "x.srf";
                EditManifest(bundle, [&](auto& entries) {
                    entries.push_back(PlantedEntry(bundle, TBundleEntryKind::FileRemoval,
                        Platform::TFileRole::Surface, host, "C:\\Agency\\Srf\\tief\\x.srf", "planted"));
                });
            },
            "x.srf" },
        TConflictCase { "ScriptInAPictureTree",
            [](RestoreTest& t, const std::filesystem::path& bundle) {
                const auto host
                    = Of(t).Fixture().Root() / "dosdevices" / "c:" / "Agency" / "JPG" / "x{1}.uni";
                EditManifest(bundle, [&](auto& entries) {
                    entries.push_back(PlantedEntry(bundle, TBundleEntryKind::FileRemoval,
                        Platform::TFileRole::Script, host, "C:\\Agency\\JPG\\x{1}.uni", "planted"));
                });
            },
            "x{1}.uni" },
        TConflictCase { "DuplicatedEntry",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                EditManifest(bundle, [](auto& entries) {
                    entries.push_back(*EntryOf(entries, "C:\\Agency\\JPG\\Holz\\holz.jpg"));
                });
            },
            "holz.jpg" },
        TConflictCase { "ValueOfAnotherKey",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                EditManifest(bundle, [](auto& entries) {
                    ValueEntry(entries)->Key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
                });
            },
            "CurrentVersion\\Run" },
        TConflictCase { "ValueLinesWithAnotherKeysSection",
            [](RestoreTest&, const std::filesystem::path& bundle) {
                EditManifest(bundle, [](auto& entries) {
                    ValueEntry(entries)->Lines += "\n[Software\\\\Evil] 0\n\"Run\"=\"evil.exe\"\n";
                });
            },
            "Sessel01:2" }),
    [](const auto& info) { return std::string(info.param.Name); });

// Every change of a restore, the process ending there (kill -9) and a failure raised
// there: the killed restore leaves its bundle "restoring", offered back, and restoring it
// again completes it; the failed one is undone whole. Once with the bundle on the
// prefix's file system and once as on another (copies, never a saved copy gone first).
TEST_F(RestoreTest, ARestoreCutOffAtEveryChangeIsCompletedOrUndone)
{
    // No planner runs here; the probe's own cases are elsewhere.
    TestSupport::TTempDir noServer;
    Platform::TServerLocations quiet(noServer.Path());
    quiet.ProcRoot = noServer.Path();
    for (const bool across : { false, true }) {
        const auto restoreWith = [&](const std::filesystem::path& dir, std::function<void()> hook) {
            TRestoreOptions options;
            options.CopyAcross = across;
            options.BeforeChange = std::move(hook);
            options.Locations = quiet;
            return RestoreBundle(dir, options);
        };
        ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
        int changes = 0;
        ASSERT_TRUE(restoreWith(OnlyBundle(), [&] { ++changes; }).Restored);
        ASSERT_EQ(Unchanged(), "");
        std::filesystem::remove_all(OnlyBundle());
        ASSERT_GT(changes, 8);
        // Every case starts from one deletion, made once and copied back: the prefix without
        // the item and its complete bundle.
        ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
        const TestSupport::TTreeCopy deletedPrefix(fixture_.Root());
        const TestSupport::TTreeCopy deletedBundles(Request().BundleRoot);
        for (const bool kill : { true, false }) {
            for (int k = 1; k <= changes; ++k) {
                const std::string what = std::string(across ? "across, " : "same disk, ")
                    + (kill ? "killed" : "failing") + " at change " + std::to_string(k);
                deletedPrefix.PutBack();
                deletedBundles.PutBack();
                const auto dir = OnlyBundle();
                const auto deleted = TestSupport::SnapshotTree(fixture_.Root());
                int n = 0;
                if (kill) {
                    const pid_t child = ::fork();
                    if (child == 0) {
                        try {
                            restoreWith(dir, [&] {
                                if (++n == k)
                                    ::_exit(3);
                            });
                        } catch (...) {
                        }
                        ::_exit(0);
                    }
                    int status = 0;
                    ::waitpid(child, &status, 0);
                    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << what;
                    const TBundleState state = LoadManifest(dir).State;
                    if (state == TBundleState::Restored) {
                        // Cut off while it dropped the saved copies it had copied back.
                        EXPECT_EQ(Unchanged(), "") << what;
                        std::filesystem::remove_all(dir);
                        continue;
                    }
                    if (state != TBundleState::Complete) {
                        EXPECT_EQ(state, TBundleState::Restoring) << what;
                        const auto interrupted = FindInterruptedBundle(Request().BundleRoot, fixture_.Root());
                        EXPECT_TRUE(interrupted && interrupted->Dir == dir) << what;
                    }
                } else {
                    try {
                        restoreWith(dir, [&] {
                            if (++n == k)
                                throw Platform::EFileError("disk", "injected fault");
                        });
                        // Only the dropping of copied saved files may fail unseen.
                        EXPECT_EQ(LoadManifest(dir).State, TBundleState::Restored) << what;
                        EXPECT_EQ(Unchanged(), "") << what;
                        std::filesystem::remove_all(dir);
                        continue;
                    } catch (const Platform::EFileError& error) {
                        EXPECT_NE(std::string(error.what()).find("nothing was restored"), std::string::npos)
                            << what << ": " << error.what();
                    }
                    EXPECT_EQ(
                        TestSupport::FirstDifference(deleted, TestSupport::SnapshotTree(fixture_.Root())), "")
                        << what;
                    EXPECT_EQ(LoadManifest(dir).State, TBundleState::Complete) << what;
                }
                const TRestoreResult result = restoreWith(dir, {});
                EXPECT_TRUE(result.Restored) << what << ": " << DescribeConflicts(result.Conflicts);
                EXPECT_EQ(Unchanged(), "") << what;
                EXPECT_EQ(LoadManifest(dir).State, TBundleState::Restored) << what;
                std::filesystem::remove_all(dir);
            }
        }
    }
}

// Two items in different script files share a texture and a surface file: the first
// deletion leaves them (the other item uses them), the second takes them. Restoring the
// first alone would bring back an item without its files: the conflict names the second
// bundle, and both together put everything back.
TEST_F(RestoreTest, SharedFilesInAnotherBundleAreNamedAndBothComeBackTogether)
{
    WriteHive("\"Hocker\"=\"Hocker\"\n\"Sessel01:2\"=\"Sessel\"\n\"Tisch\"=\"Tisch\"\n");
    fixture_.Write("Import/Hocker{3}.uni",
        "function furnHocker(a)\r\n"
        "  __furntex(\"holz.jpg\"),\"eiche\",1);\r\n"
        "furnend()\r\n");
    before_ = TestSupport::SnapshotTree(fixture_.Root());
    ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    ASSERT_TRUE(std::filesystem::exists(fixture_.Host("Agency/Srf/eiche.srf")));
    const auto sessel = OnlyBundle();
    TDeleteRequest hocker = Request();
    hocker.BlockName = "Hocker";
    hocker.ValueName = "Hocker";
    hocker.DisplayText = "Hocker";
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    ASSERT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), hocker, texts_), TDeleteOutcome::Deleted);
    ASSERT_FALSE(std::filesystem::exists(fixture_.Host("Agency/Srf/eiche.srf")));
    std::filesystem::path other;
    for (const TBundleInfo& bundle : ListBundles(Request().BundleRoot))
        if (bundle.Dir != sessel)
            other = bundle.Dir;

    const auto deleted = TestSupport::SnapshotTree(fixture_.Root());
    const TRestoreResult alone = RestoreBundle(sessel);
    EXPECT_FALSE(alone.Restored);
    EXPECT_EQ(alone.Conflicts.size(), 2u) << DescribeConflicts(alone.Conflicts);
    for (const TRestoreConflict& conflict : alone.Conflicts)
        EXPECT_NE(conflict.Reason.find(other.filename().string()), std::string::npos) << conflict.Reason;
    ASSERT_EQ(alone.NeededBundles.size(), 1u);
    EXPECT_EQ(alone.NeededBundles.front().Dir, other);
    EXPECT_EQ(TestSupport::FirstDifference(deleted, TestSupport::SnapshotTree(fixture_.Root())), "");

    const TRestoreResult both = RestoreBundles({ sessel, other });
    EXPECT_TRUE(both.Restored) << DescribeConflicts(both.Conflicts);
    EXPECT_EQ(Unchanged(), "");
}

TEST_F(RestoreTest, APlannerStartedBeforeTheRegistryStepIsUndoneFromTheBundle)
{
    std::unique_ptr<TestSupport::TFakeWineServer> server;
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    // The hook runs when the window shows this status, so the server appears in the middle of the
    // deletion, with files already gone and the value still there.
    window.HookStatus = texts_.DeletingRegistry;
    window.Hook = [&] {
        server = std::make_unique<TestSupport::TFakeWineServer>(
            fixture_.Root() / "run" / TestSupport::ServerFolderFor(fixture_.Root()), std::nullopt);
    };
    EXPECT_EQ(Delete(fixture_.FileSystem(), &window), TDeleteOutcome::PlannerStarted);
    ASSERT_TRUE(server && server->Ready());
    // The server's run folder lies inside the prefix and would count as a difference, so the
    // server is stopped and the folder removed before the comparison.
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
// The first holds the prefix until this process lets it go: after the second has given up,
// or while the second waits.
struct TConcurrentCase {
    const char* Name;
    int SecondWaitMs;
    int ReleaseAfterMs; // < 0: once the second has returned
    TDeleteOutcome SecondOutcome;
};

class ConcurrentDeletionTest : public RestoreTest, public ::testing::WithParamInterface<TConcurrentCase> { };

TEST_P(ConcurrentDeletionTest, TheSecondWaitsOrChangesNothing)
{
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
        window.HookStatus = kTextures;
        window.Hook = [&] {
            if (ready[1] < 0)
                return;
            [[maybe_unused]] const auto n = ::write(ready[1], "x", 1);
            ::close(std::exchange(ready[1], -1));
            char go = 0;
            [[maybe_unused]] const auto m = ::read(release[0], &go, 1);
        };
        ::_exit(Delete(fixture_.FileSystem(), &window) == TDeleteOutcome::Deleted ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the first run reached its textures";
    ::close(ready[0]);
    const auto letGo = [&] {
        if (release[1] >= 0)
            ::close(std::exchange(release[1], -1));
    };
    std::thread releaser;
    if (GetParam().ReleaseAfterMs >= 0)
        releaser = std::thread([&, after = GetParam().ReleaseAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            letGo();
        });

    TDeleteRequest tisch = Request();
    tisch.BlockName = "Tisch";
    tisch.ValueName = "Tisch";
    tisch.DisplayText = "Tisch";
    tisch.LockWaitMs = GetParam().SecondWaitMs;
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    const TDeleteOutcome second = RunDeleteWorkflow(window, fixture_.FileSystem(), tisch, texts_);
    const bool firstStillRunning = ::waitpid(first, nullptr, WNOHANG) == 0;
    if (releaser.joinable())
        releaser.join();
    letGo();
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
    ::testing::Values(TConcurrentCase { "GivesUpAfterItsWait", 100, -1, TDeleteOutcome::OtherRunning },
        TConcurrentCase { "WaitsForTheFirst", 5000, 100, TDeleteOutcome::Deleted }),
    [](const auto& info) { return std::string(info.param.Name); });

// Pruning counts the bundles of one prefix by their start times and never takes one that
// may hold the only copy of a file: here the clock was ahead for 101 deletions, so the new
// bundle is the oldest but one by time; a cut-off deletion is older still.
TEST_F(RestoreTest, PruningKeepsTheNewestHundredOfThePrefixAndNeverLosesAFile)
{
    const auto root = Request().BundleRoot;
    TestSupport::TPrefixFixture otherPrefix;
    const auto make = [&](const std::filesystem::path& prefix, const std::string& name,
                          const std::string& time, TBundleState state) {
        TBundleManifest head;
        head.Prefix = prefix;
        head.BlockName = name;
        head.StartTime = time;
        const TRestoreJournal journal(fixture_.FileSystem(), root, head);
        journal.Finish(state);
        return journal.BundleDir();
    };
    for (int i = 0; i < 101; ++i) {
        char time[40];
        std::snprintf(time, sizeof time, "2099-01-01T00:%02d:%02d.000Z", i / 60, i % 60);
        make(fixture_.Root(), "Ahead" + std::to_string(i), time, TBundleState::Complete);
    }
    make(fixture_.Root(), "CutOff", "2020-01-01T00:00:00.000Z", TBundleState::Started);
    make(fixture_.Root(), "Restoring", "2020-01-01T00:00:01.000Z", TBundleState::Restoring);
    make(otherPrefix.Root(), "OtherPrefix", "2020-01-01T00:00:02.000Z", TBundleState::Complete);
    // A folder name that sorts newest says nothing: the manifest's time counts.
    const auto old = make(fixture_.Root(), "Old", "2020-01-01T00:00:03.000Z", TBundleState::Complete);
    std::filesystem::rename(old, root / "99999999T999999.999Z-furniture-Old");

    EXPECT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    std::set<std::string> kept;
    for (const TBundleInfo& bundle : ListBundles(root))
        kept.insert(bundle.Manifest.BlockName);
    EXPECT_EQ(kept.size(), 100u + 3u + 1u)
        << "100 newest, the one just written, CutOff, Restoring, OtherPrefix";
    EXPECT_TRUE(kept.contains("Sessel01"));
    EXPECT_TRUE(kept.contains("CutOff"));
    EXPECT_TRUE(kept.contains("Restoring"));
    EXPECT_TRUE(kept.contains("OtherPrefix"));
    EXPECT_TRUE(kept.contains("Ahead1"));
    EXPECT_FALSE(kept.contains("Ahead0")) << "the oldest ahead of the clock";
    EXPECT_FALSE(kept.contains("Old"));
}

TEST_F(RestoreTest, DamagedBundlesAreListedWithTheirReason)
{
    const auto root = Request().BundleRoot;
    ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    const auto good = OnlyBundle();
    const auto copy = [&](const std::string& name, const std::string& manifest) {
        std::filesystem::create_directories(root / name / kSavedFilesFolder);
        WriteBytes(root / name / kManifestName, manifest);
    };
    copy("invalid", "{ not json");
    copy("huge", std::string(kMaxManifestBytes + 1, ' '));
    copy("state", "{\"version\": 1, \"prefix\": \"" + fixture_.Root().string() + "\", \"state\": \"eaten\"}");
    std::filesystem::create_directories(root / "empty" / kSavedFilesFolder); // cut off before its manifest
    std::filesystem::create_directories(root / "nomanifest" / kSavedFilesFolder);
    WriteBytes(root / "nomanifest" / kSavedFilesFolder / "0001-holz.jpg", "saved");

    const TBundleListing listing = ReadPrefixBundles(root, fixture_.Root());
    ASSERT_EQ(listing.Bundles.size(), 1u);
    EXPECT_EQ(listing.Bundles.front().Dir, good);
    std::map<std::string, std::string> damaged;
    for (const TDamagedBundle& bundle : listing.Damaged)
        damaged[bundle.Id] = bundle.Reason;
    ASSERT_EQ(damaged.size(), 4u);
    EXPECT_NE(damaged["huge"].find("16 MiB"), std::string::npos) << damaged["huge"];
    EXPECT_NE(damaged["state"].find("eaten"), std::string::npos) << damaged["state"];
    EXPECT_NE(damaged["nomanifest"].find("manifest.json"), std::string::npos) << damaged["nomanifest"];
    EXPECT_FALSE(damaged["invalid"].empty());
    // Damaged bundles of another prefix that say so are not listed for this one.
    TestSupport::TPrefixFixture otherPrefix;
    EXPECT_EQ(ReadPrefixBundles(root, otherPrefix.Root()).Damaged.size(), 3u);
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
    removal.HostPath = fixture_.Root() / "dosdevices" / "c:" / "Agency" / "JPG" / name;
    removal.EntryName = file.string();
    ASSERT_TRUE(journal.RemoveFile(removal));
    EXPECT_FALSE(std::filesystem::exists(file));
    journal.Finish(TBundleState::Complete);
    EXPECT_TRUE(RestoreBundle(journal.BundleDir()).Restored);
    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(fixture_.Root())), "");
}

// A file that takes a removed file's place after the checks is never replaced: the put
// back fails, and what was done is undone. Once as on the bundle's own file system (a
// rename) and once as on another (a copy).
TEST_F(RestoreTest, PuttingBackNeverReplacesAFileThatTookThePlace)
{
    for (const bool across : { false, true }) {
        ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
        const auto dir = OnlyBundle();
        const auto holz = fixture_.Host("Agency/JPG/Holz/holz.jpg");
        TRestoreOptions options;
        options.CopyAcross = across;
        bool planted = false;
        options.BeforeChange = [&] {
            // Planted just before the first change after the newest files came back.
            if (!planted && std::filesystem::exists(fixture_.Host("Agency/Srf/eiche.srf"))) {
                planted = true;
                fixture_.Write("Agency/JPG/Holz/holz.jpg", "came meanwhile");
            }
        };
        try {
            RestoreBundle(dir, options);
            ADD_FAILURE() << across << ": the put-back went through";
        } catch (const Platform::EFileError& error) {
            EXPECT_NE(std::string(error.what()).find("took its place"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("nothing was restored"), std::string::npos)
                << error.what();
        }
        ASSERT_TRUE(planted);
        EXPECT_EQ(Platform::ReadFileBytes(holz), "came meanwhile") << across;
        EXPECT_FALSE(std::filesystem::exists(fixture_.Host("Agency/Srf/eiche.srf"))) << across << ": undone";
        EXPECT_EQ(LoadManifest(dir).State, TBundleState::Complete);
        std::filesystem::remove(holz);
        EXPECT_TRUE(RestoreBundle(dir, options).Restored);
        EXPECT_EQ(Unchanged(), "") << across;
        std::filesystem::remove_all(dir);
    }
}

// Saves cut off by a kill leave ".<name>.XXXXXX" beside user.reg and the script files; the
// restore removes those and nothing that only looks like them.
TEST_F(RestoreTest, TheTemporaryFilesOfAnInterruptedRunGoWithTheRestore)
{
    ASSERT_EQ(Delete(fixture_.FileSystem()), TDeleteOutcome::Deleted);
    const auto root = fixture_.Root();
    for (const char* leftover : { "Import/.Mix{2}.uni.Ab12Cd", "Import/.Gone{9}.UNI.zzzzzz" })
        fixture_.Write(leftover, "half a save");
    WriteBytes(root / ".user.reg.x1Y2z3", "half a hive");
    for (const char* lookalike : { "Import/.Mix{2}.uni.Ab12C", "Import/.notes.txt.Ab12Cd",
             "Import/.Mix{2}.uni.Ab12Cd.bak", "Import/Mix{2}.uni.Ab12Cd", "Agency/JPG/.Mix{2}.uni.Ab12Cd" })
        fixture_.Write(lookalike, "not ours");
    std::filesystem::create_directory(fixture_.Host("Import/.Dir{1}.uni.Ab12Cd"));
    const auto withLookalikes = TestSupport::SnapshotTree(root);
    ASSERT_TRUE(RestoreBundle(OnlyBundle()).Restored);
    auto expected = before_;
    for (const auto& [path, content] : withLookalikes)
        if (path.find("not ours") != std::string::npos || content.find("not ours") != std::string::npos
            || path.find(".Dir{1}") != std::string::npos)
            expected[path] = content;
    EXPECT_EQ(TestSupport::FirstDifference(expected, TestSupport::SnapshotTree(root)), "");
}

// A bundle on another disk than the planner's files gets copies of them: the room the
// deletion looks for counts them; on the same disk they are renamed and cost nothing.
TEST_F(RestoreTest, TheRoomABundleNeedsCountsCopiesFromAnotherDisk)
{
    TestSupport::TTempDir probe;
    if (Platform::SameFileSystem(std::filesystem::path("/dev/shm"), fixture_.Root())
        || !std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no second file system at hand";
    char pattern[] = "/dev/shm/zorvik-room-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    TPlanRecorder recorder(fixture_.FileSystem());
    const TDeletionPlan plan = PlanDeletion(recorder, Request());
    std::uint64_t removed = 0;
    for (const TPlannedFile& file : plan.Files)
        removed += std::filesystem::file_size(file.HostPath);
    for (const TPlannedScript& script : plan.Scripts)
        if (script.Action == TPlannedScript::TAction::Delete)
            removed += std::filesystem::file_size(script.HostPath);
    const std::uint64_t same = BundleBytesNeeded(Request().BundleRoot, plan);
    const std::uint64_t across = BundleBytesNeeded(pattern, plan);
    std::filesystem::remove_all(pattern);
    EXPECT_GT(removed, 0u);
    EXPECT_EQ(across - same, removed);
    EXPECT_GE(same, std::filesystem::file_size(fixture_.Host("Import/Mix{2}.uni")))
        << "the rewritten original";
}

// A small file system of its own for the bundles: a tmpfs where the tests may mount one
// (as root), else the tests that need it are skipped.
class TSmallDisk final {
public:
    explicit TSmallDisk(const char* size)
    {
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("zorvik-test", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TSmallDisk()
    {
        if (mounted_)
            ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    std::filesystem::path Root() const { return dir_.Path() / "deleted"; }
    bool MakeReadOnly() const
    {
        return ::mount(nullptr, dir_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    TestSupport::TTempDir dir_;
    bool mounted_ = false;
};

// A bundle folder on a disk too small for the copies of the removed files: the deletion
// refuses before its first change, instead of stopping halfway.
TEST_F(RestoreTest, ABundleDiskTooSmallForTheBundleStopsTheDeletionBeforeItsFirstChange)
{
    const TSmallDisk disk("12k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    TDeleteRequest request = Request();
    request.BundleRoot = disk.Root();
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    EXPECT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), request, texts_), TDeleteOutcome::Failed);
    const std::string told = window.Log.size() > 1 ? window.Log[1] : "";
    EXPECT_NE(told.find("no room for the restore bundle"), std::string::npos) << told;
    EXPECT_EQ(Unchanged(), "");
    EXPECT_TRUE(ListBundles(disk.Root()).empty());
}

// How the rewritten script stands before the deletion, and where its bundle goes.
struct TKeptOriginalCase {
    const char* Name;
    bool Linked; // the bundle keeps the original file itself, not a copy
    std::function<void(RestoreTest&)> Prepare;
    bool OtherDisk = false;
};

class KeptOriginalTest : public RestoreTest, public ::testing::WithParamInterface<TKeptOriginalCase> {
public:
    // Opens the protected fixture_ to the lambdas of the cases, which are no members.
    TPrefixFixture& Fixture() { return fixture_; }
};

ino_t InodeOf(const std::filesystem::path& file)
{
    struct stat st { };
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A rewritten script's original goes into the bundle as the file itself where a second
// name can be made for it with nothing else sharing it: the script's path then gets the
// new file and the bundle's name is the original's only one. Elsewhere (another disk, a
// file with a second name outside the trees, a script that is a link) the bundle gets a
// copy. Either way the restore puts everything back byte for byte and leaves the bundle
// no name of any file the planner writes.
TEST_P(KeptOriginalTest, TheOriginalIsKeptItselfOrAsACopyAndRestored)
{
    const TKeptOriginalCase& c = GetParam();
    TDeleteRequest request = Request();
    std::filesystem::path otherDisk;
    if (c.OtherDisk) {
        if (!std::filesystem::is_directory("/dev/shm")
            || Platform::SameFileSystem(std::filesystem::path("/dev/shm"), fixture_.Root()))
            GTEST_SKIP() << "no second file system at hand";
        char pattern[] = "/dev/shm/zorvik-kept-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        otherDisk = pattern;
        request.BundleRoot = otherDisk / "deleted";
    }
    if (c.Prepare)
        c.Prepare(*this);
    const auto before = TestSupport::SnapshotTree(fixture_.Root());
    const auto mix = std::filesystem::canonical(fixture_.Host("Import/Mix{2}.uni"));
    const ino_t original = InodeOf(mix);

    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    ASSERT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), request, texts_), TDeleteOutcome::Deleted);
    const auto bundles = ListBundles(request.BundleRoot);
    ASSERT_EQ(bundles.size(), 1u);
    const auto saved = bundles.front().Dir / kSavedFilesFolder
        / SavedNameOf(bundles.front().Dir, "C:\\Import\\Mix{2}.uni");
    EXPECT_EQ(InodeOf(saved) == original, c.Linked);
    EXPECT_NE(InodeOf(mix), original) << "the script's path holds the new file";
    EXPECT_EQ(std::filesystem::hard_link_count(saved), 1u);
    EXPECT_EQ(std::filesystem::hard_link_count(mix), 1u);

    const TRestoreResult result = RestoreBundle(bundles.front().Dir);
    EXPECT_TRUE(result.Restored) << DescribeConflicts(result.Conflicts);
    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(fixture_.Root())), "");
    EXPECT_EQ(std::filesystem::hard_link_count(mix), 1u);
    if (!otherDisk.empty())
        std::filesystem::remove_all(otherDisk);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeptOriginalTest,
    ::testing::Values(TKeptOriginalCase { "SameDisk", true, {} },
        TKeptOriginalCase { "OtherDisk", false, {}, true },
        TKeptOriginalCase { "SecondNameOutsideTheTrees", false,
            [](RestoreTest& test) {
                auto& fixture = static_cast<KeptOriginalTest&>(test).Fixture();
                std::filesystem::create_hard_link(
                    fixture.Host("Import/Mix{2}.uni"), fixture.Root() / "mix-copy");
            } },
        TKeptOriginalCase { "ScriptIsALink", false,
            [](RestoreTest& test) {
                auto& fixture = static_cast<KeptOriginalTest&>(test).Fixture();
                const auto mix = fixture.Host("Import/Mix{2}.uni");
                std::filesystem::rename(mix, fixture.Root() / "mix-real");
                std::filesystem::create_symlink(fixture.Root() / "mix-real", mix);
            } }),
    [](const auto& info) { return std::string(info.param.Name); });

// A bundle whose disk became read-only: the restore could not record that it is under
// way, so it changes nothing and says why (it never puts half of it back).
TEST_F(RestoreTest, ABundleOnADiskThatBecameReadOnlyChangesNothing)
{
    const TSmallDisk disk("4m");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    TDeleteRequest request = Request();
    request.BundleRoot = disk.Root();
    TFakeWindow window(fixture_.Prefix(), TItemKind::Furniture);
    ASSERT_EQ(RunDeleteWorkflow(window, fixture_.FileSystem(), request, texts_), TDeleteOutcome::Deleted);
    const auto bundles = ListBundles(disk.Root());
    ASSERT_EQ(bundles.size(), 1u);
    const auto deleted = TestSupport::SnapshotTree(fixture_.Root());
    ASSERT_TRUE(disk.MakeReadOnly());
    TRestoreOptions options;
    options.LockWaitMs = 0;
    const TRestoreResult result = RestoreBundle(bundles.front().Dir, options);
    EXPECT_FALSE(result.Restored);
    // The prefix's lock beside the bundles is on that disk too: found first.
    ASSERT_EQ(result.Conflicts.size(), 1u) << DescribeConflicts(result.Conflicts);
    EXPECT_NE(result.Conflicts.front().Reason.find("Read-only"), std::string::npos)
        << DescribeConflicts(result.Conflicts);
    EXPECT_EQ(TestSupport::FirstDifference(deleted, TestSupport::SnapshotTree(fixture_.Root())), "");

    // Held outside the disk (a run's own undo, with its lock held): the bundle folder is
    // found unwritable before anything changes.
    options.WithinRun = true;
    const TRestoreResult within = RestoreBundle(bundles.front().Dir, options);
    EXPECT_FALSE(within.Restored);
    ASSERT_EQ(within.Conflicts.size(), 1u) << DescribeConflicts(within.Conflicts);
    EXPECT_NE(within.Conflicts.front().Reason.find("cannot be written"), std::string::npos);
    EXPECT_EQ(TestSupport::FirstDifference(deleted, TestSupport::SnapshotTree(fixture_.Root())), "");
}

TEST(RestoreBundleFiles, AManifestKeepsEveryByteOfItsStrings)
{
    TestSupport::TTempDir temp;
    TBundleManifest manifest;
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of "fix" is one.
    manifest.Prefix = temp.Path()
        / "pr\xff\xfe"
          "fix";
    manifest.Kind = TItemKind::Gadget;
    // These bytes are no valid UTF-8 in this order, so a manifest that handled its strings as
    // UTF-8 text could not return them unchanged.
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
    // entry is reused, so the second one still carries the Key, ValueName and Lines of the first.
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
    // SaveManifest writes the name as given; the refusal comes on loading, before a restore could
    // use the path.
    entry.Saved = "../../etc/passwd";
    manifest.Entries = { entry };
    SaveManifest(other.Path(), manifest);
    EXPECT_THROW(LoadManifest(other.Path()), EBundleError);
}

} // namespace
