// SPDX-License-Identifier: MIT
#include "entryops.h"
#include "fileerror.h"
#include "fileops.h"
#include "tempdir.h"
#include "uniquefd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace Platform;
using TestSupport::ReadAll;
using TestSupport::TTempDir;

// Runs the host file services against real files: saving, loading, deleting, moving out of the
// prefix and making second names. The tests work in temporary folders and then read back bytes,
// modes and folder entries, so a refused or failed call is judged by what is left on disk as well
// as by its result. An entry count of one after a save shows that its temporary file is gone.
// OtherFileSystem lends a folder on another device to the cases that must cross file systems, and
// these are skipped when there is none. One test changes the process-wide file-size limit and
// signal action and has to put both back.
TEST(SaveLines, WritesCrLfAfterEveryLineAndKeepsPermissions)
{
    TTempDir temp;
    const auto file = temp.Write("a{b}.uni", "old\n");
    chmod(file.c_str(), 0640);
    SaveLinesToHost(file, { "x", "", "y\tz" });
    EXPECT_EQ(ReadAll(file), "x\r\n\r\ny\tz\r\n");
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(LoadLinesFromHost(file), (std::vector<std::string> { "x", "", "y\tz" }));
    // Nothing of the temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(SaveLines, ReplacesALinksTargetAndKeepsTheLink)
{
    TTempDir temp;
    const auto target = temp.Write("real/user.reg", "old");
    std::filesystem::create_symlink(target, temp.Path() / "user.reg");
    // The path given is the link's. A rename onto that path would turn the link into a regular
    // file and leave the target reading "old", so both checks below are needed.
    AtomicWriteFile(temp.Path() / "user.reg", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(temp.Path() / "user.reg"));
    EXPECT_EQ(ReadAll(target), "new");
}

// A write that fails midway (here: the file-size limit) must leave the old file whole.
TEST(SaveLines, FailureMidwayLeavesTheOldFileByteForByte)
{
    TTempDir temp;
    const std::string old = "old line 1\r\nold line 2\r\n";
    const auto file = temp.Write("script{1}.uni", old);

    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with an error code that the save can turn into an exception.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Lowers just the soft limit. The hard limit stays as it was, so an unprivileged process can
    // raise the soft one again afterwards.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);

    // 2000 lines of 100 characters plus CR LF make 204000 bytes, far past the 4096 allowed, so the
    // save cannot complete its write.
    std::vector<std::string> big(2000, std::string(100, 'x'));
    bool raised = false;
    try {
        // The third argument is the name used in errors: the exception must carry this Windows
        // path and not the host path of the temporary folder.
        SaveLinesToHost(file, big, "C:\\Import\\script{1}.uni");
    } catch (const EFileError& e) {
        raised = true;
        EXPECT_EQ(e.File(), "C:\\Import\\script{1}.uni");
        EXPECT_NE(std::string(e.what()).find("script{1}.uni"), std::string::npos);
    }
    // The limit is lifted before the signal action returns. The other way round, a write past 4096
    // bytes in between would end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

// Regression: the save renamed a new file over the old one, which needs only a writable
// folder, so a read-only script file was replaced where Windows refuses to write it.
TEST(SaveLines, ReadOnlyFileRaisesAndStays)
{
    TTempDir temp;
    const auto file = temp.Write("ro{1}.uni", "old\r\n");
    // Takes write permission from the file but not from its folder, so creating and renaming files
    // there still works and the refusal has to come from a look at the file itself.
    chmod(file.c_str(), 0444);
    EXPECT_THROW(SaveLinesToHost(file, { "new" }, "C:\\Import\\ro{1}.uni"), EFileError);
    EXPECT_EQ(ReadAll(file), "old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(LoadLines, UnreadableFileRaisesAnErrorNamingIt)
{
    TTempDir temp;
    try {
        LoadLinesFromHost(temp.Path() / "missing.uni", "C:\\Import\\missing.uni");
        // Reached when the load returns normally; without it, a catch block that is not entered
        // would let the test pass.
        FAIL() << "no error raised";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.File(), "C:\\Import\\missing.uni");
    }
}

TEST(DeleteFile, ReadOnlyFilesDirectoriesAndMissingFilesStay)
{
    TTempDir temp;
    const auto writable = temp.Write("a.jpg", "x");
    const auto readOnly = temp.Write("b.jpg", "x");
    // On Linux, unlink asks for write permission on the folder and not on the file, so the refusal
    // expected for this file cannot come from unlink itself.
    chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directory(temp.Path() / "dir.jpg");
    const auto outside = temp.Write("outside/keep.jpg", "x");
    std::filesystem::create_symlink(outside, temp.Path() / "link.jpg");

    EXPECT_TRUE(HostDeleteFile(writable));
    EXPECT_FALSE(std::filesystem::exists(writable));
    EXPECT_FALSE(HostDeleteFile(readOnly));
    EXPECT_TRUE(std::filesystem::exists(readOnly));
    EXPECT_FALSE(HostDeleteFile(temp.Path() / "dir.jpg"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "dir.jpg"));
    EXPECT_FALSE(HostDeleteFile(temp.Path() / "missing.jpg"));
    // Deleting a link removes the link, never what it points to.
    EXPECT_TRUE(HostDeleteFile(temp.Path() / "link.jpg"));
    EXPECT_TRUE(std::filesystem::exists(outside));

    EXPECT_TRUE(HostFileExists(readOnly));
    EXPECT_FALSE(HostFileExists(temp.Path() / "dir.jpg"));
}

TEST(FileSystem, WindowsPathsThatNameNothingBehaveAsMissing)
{
    TTempDir temp;
    TFileSystem fs { TWinePrefix(temp.Path()) };
    // Neither an empty path nor one without a drive names a host file here. Each call answers in
    // its own way for a missing file: false, a listing that is not open, or EFileError from
    // loading and saving.
    EXPECT_FALSE(fs.FileExists(""));
    EXPECT_FALSE(fs.DeleteFile("relative.uni"));
    EXPECT_FALSE(fs.Enumerate("", "*.*").IsOpen());
    EXPECT_THROW(fs.LoadLines("x.uni"), EFileError);
    EXPECT_THROW(fs.SaveLines("x.uni", { "a" }), EFileError);
}

namespace {

// A folder on another file system than the temporary one, when the machine has one.
std::optional<std::filesystem::path> OtherFileSystem(const std::filesystem::path& here)
{
    struct stat a {
    }, b {};
    // Equal st_dev values mean one file system, where a rename would work and the second pass
    // would repeat the first. A failing stat, such as for a missing /dev/shm, also counts as
    // having no other file system.
    if (::stat(here.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        return std::nullopt;
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/dev/shm/zorvik-test-XXXXXX";
    if (!::mkdtemp(pattern))
        return std::nullopt;
    // The folder lies outside the test's TTempDir, so the caller has to remove it.
    return std::filesystem::path(pattern);
}

} // namespace

// Moving a file out of the prefix follows the removal's rules and keeps what restore needs:
// the bytes, the mode and the modification time (a link moves as the link).
TEST(MoveFileOut, MovesWhatRemoveFileWouldRemoveAndKeepsModeAndTime)
{
    TTempDir temp;
    const auto other = OtherFileSystem(temp.Path());
    // The first pass stays on one file system, where a rename can do the move. The second crosses
    // devices, where rename fails and the bytes, mode and time have to be carried over separately.
    for (const bool acrossFileSystems : { false, true }) {
        if (acrossFileSystems && !other)
            continue;
        const std::filesystem::path targetDir = acrossFileSystems ? *other : temp.Path() / "bundle";
        std::filesystem::create_directories(targetDir);
        const std::string where = acrossFileSystems ? "across file systems" : "same file system";
        const auto file = temp.Write("tree/a.jpg", "picture bytes");
        ::chmod(file.c_str(), 0640);
        // The first entry is the access time, the second the modification time. They differ in
        // nanoseconds (5 and 123456789), so a move that swaps them or keeps whole seconds only
        // fails the checks below.
        const struct timespec times[2] = { { 1'600'000'000, 5 }, { 1'600'000'000, 123'456'789 } };
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        const auto readOnly = temp.Write("tree/ro.jpg", "kept");
        ::chmod(readOnly.c_str(), 0444);
        std::filesystem::create_symlink("a.jpg", temp.Path() / "tree" / "link.jpg");

        const TFileSystem disk { TWinePrefix(temp.Path()) };
        const TFolderHandle target = TFolderHandle::Open(targetDir);
        const auto removal = [](const std::filesystem::path& path) {
            TFileRemoval r;
            r.HostPath = path;
            r.EntryName = path.string();
            return r;
        };
        EXPECT_TRUE(disk.MoveFileOut(removal(temp.Path() / "tree" / "link.jpg"), target, "1-link.jpg"))
            << where;
        EXPECT_TRUE(disk.MoveFileOut(removal(file), target, "2-a.jpg")) << where;
        EXPECT_FALSE(disk.MoveFileOut(removal(readOnly), target, "3-ro.jpg")) << where;
        EXPECT_FALSE(disk.MoveFileOut(removal(temp.Path() / "tree"), target, "4-tree")) << where;

        EXPECT_FALSE(std::filesystem::exists(file)) << where;
        EXPECT_TRUE(std::filesystem::exists(readOnly)) << where;
        EXPECT_EQ(ReadAll(targetDir / "2-a.jpg"), "picture bytes") << where;
        struct stat st { };
        ASSERT_EQ(::stat((targetDir / "2-a.jpg").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << where;
        EXPECT_EQ(st.st_mtim.tv_sec, 1'600'000'000) << where;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123'456'789) << where;
        // The link's text is relative and the picture is now called "2-a.jpg", so the moved link
        // dangles. Reading its text works all the same, where an existence check would follow it
        // and fail.
        EXPECT_EQ(std::filesystem::read_symlink(targetDir / "1-link.jpg"), "a.jpg") << where;
        EXPECT_FALSE(std::filesystem::exists(targetDir / "2-a.jpg.part")) << where;
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
        // The read-only file was refused and is still here. The tree has to go so that the next
        // pass can write the same paths afresh.
        std::filesystem::remove_all(temp.Path() / "tree");
    }
    if (other)
        std::filesystem::remove_all(*other);
}

// An interrupted save leaves ".<name>.XXXXXX" behind; the next save into that folder
// removes such leftovers of earlier processes and nothing else.
TEST(SaveLines, RemovesTheTemporaryFilesOfInterruptedSavesFirst)
{
    TTempDir temp;
    const auto script = temp.Write("a{1}.uni", "old\r\n");
    // Puts a file of the given name beside the script. With old set, its times go back to 2020,
    // which is what marks it as a leftover; a fresh one with a fitting name stands for a save in
    // progress.
    auto plant = [&](const std::string& name, bool old) {
        const auto file = temp.Write(name, "partial");
        if (old) {
            const timespec times[2] = { { 1577836800, 0 }, { 1577836800, 0 } }; // 2020
            ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    };
    plant(".a{1}.uni.Ab3dE9", true); // this file's
    // The upper-case extension shows that the names of saved files are matched ignoring case.
    plant(".b{2}.UNI.x0Y1z2", true); // another script file's
    plant(".user.reg.QwErTy", true); // the hive's
    plant(".a{1}.uni.Zz9Zz9", false); // a save running now
    // Five characters follow the last dot here where the pattern has six; the next name has six,
    // but one is a hyphen, which is no letter or digit.
    plant(".a{1}.uni.Ab3dE", true); // not the pattern
    plant(".a{1}.uni.Ab3d-9", true);
    plant(".notes.txt.Ab3dE9", true); // not a file Zorvik saves
    plant("a{1}.uni.Ab3dE9", true);
    std::filesystem::create_directory(temp.Path() / ".c{3}.uni.Ab3dE9");
    std::filesystem::create_symlink(temp.Path() / "a{1}.uni", temp.Path() / ".d{4}.uni.Ab3dE9");

    SaveLinesToHost(script, { "new" });
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        left.insert(entry.path().filename().string());
    // Eleven entries stood here before the save and eight remain: the three dated files whose
    // names fit are gone, and so is this save's own temporary file.
    EXPECT_EQ(left,
        (std::set<std::string> { "a{1}.uni", ".a{1}.uni.Zz9Zz9", ".a{1}.uni.Ab3dE", ".a{1}.uni.Ab3d-9",
            ".notes.txt.Ab3dE9", "a{1}.uni.Ab3dE9", ".c{3}.uni.Ab3dE9", ".d{4}.uni.Ab3dE9" }));
    EXPECT_EQ(ReadAll(script), "new\r\n");
}

// What the step between a save's write and its rename sees: the new file flushed beside
// the old one, the old one still in place; a failure there leaves the old file whole and
// no temporary file behind.
TEST(SaveLines, RunsTheStepBeforeTheRenameWithTheOldFileInPlace)
{
    TTempDir temp;
    const auto file = temp.Write("a{b}.uni", "old\n");
    std::size_t entries = 0;
    SaveLinesToHost(file, { "new" }, {}, [&] {
        // Checked inside the step because the rename follows as soon as it returns. The entry
        // count taken here is two: the old file and the finished new one.
        EXPECT_EQ(ReadAll(file), "old\n");
        entries
            = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(temp.Path()), {}));
    });
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(ReadAll(file), "new\r\n");
    // The step's exception reaches the caller with its own type, not wrapped in an EFileError.
    EXPECT_THROW(
        SaveLinesToHost(file, { "newer" }, {}, [] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_EQ(ReadAll(file), "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

// A second name for a file is made only while it is the version looked at and has no
// other name, so that once its path is renamed over the new name is its only one.
TEST(LinkUnchangedFile, LinksOnlyAnUnchangedFileWithOneName)
{
    struct TCase {
        const char* Name;
        std::function<void(const TTempDir& temp, const std::filesystem::path& file)>
            After; // after the version
        bool SecondNameFirst;
        bool Linked;
    };
    const TCase cases[] = {
        { "Unchanged", {}, false, true },
        { "WrittenInPlace",
            [](const TTempDir&, const std::filesystem::path& file) {
                // Appending keeps the inode but takes the size from 6 to 7 bytes, so the change
                // shows even if the file's time does not advance between the two looks.
                const TUniqueFd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
                ASSERT_EQ(::write(fd.Get(), "+", 1), 1);
            },
            false, false },
        { "ReplacedByARename",
            [](const TTempDir& temp, const std::filesystem::path& file) {
                // The replacement holds the same six bytes, so comparing size or content would
                // miss it; it is another file under the old path.
                std::filesystem::rename(temp.Write("a{1}.uni.new", "script"), file);
            },
            false, false },
        { "WithASecondName", {}, true, false },
    };
    for (const TCase& c : cases) {
        TTempDir temp;
        const auto file = temp.Write("a{1}.uni", "script");
        if (c.SecondNameFirst)
            std::filesystem::create_hard_link(file, temp.Path() / "elsewhere");
        // Taken after the second name was made, so in the "WithASecondName" case the file is
        // unchanged since this look and the refusal has to come from its link count.
        const auto version = FileVersionOf(file);
        ASSERT_TRUE(version) << c.Name;
        if (c.After)
            c.After(temp, file);
        std::filesystem::create_directory(temp.Path() / "bundle");
        const TFolderHandle bundle = TFolderHandle::Open(temp.Path() / "bundle");
        EXPECT_EQ(LinkUnchangedFile(file, *version, bundle, "0001-a{1}.uni"), c.Linked) << c.Name;
        EXPECT_EQ(std::filesystem::exists(temp.Path() / "bundle" / "0001-a{1}.uni"), c.Linked) << c.Name;
        if (c.Linked) {
            // Equivalent paths share device and inode, which shows that the new name is a hard
            // link and not a copy.
            EXPECT_TRUE(std::filesystem::equivalent(file, temp.Path() / "bundle" / "0001-a{1}.uni"));
        }
    }
    TTempDir temp;
    const auto file = temp.Write("a{1}.uni", "script");
    std::filesystem::create_symlink(file, temp.Path() / "link{1}.uni");
    EXPECT_FALSE(FileVersionOf(temp.Path() / "link{1}.uni")) << "a link has no version of its own";
    if (const auto other = OtherFileSystem(temp.Path())) {
        const TFolderHandle there = TFolderHandle::Open(*other);
        // A hard link cannot span file systems; the call has to report this as false, leaving no
        // entry behind, and not raise an error.
        EXPECT_FALSE(LinkUnchangedFile(file, *FileVersionOf(file), there, "0001-a{1}.uni"));
        EXPECT_FALSE(std::filesystem::exists(*other / "0001-a{1}.uni"));
        std::filesystem::remove_all(*other);
    }
}
