#include "fileerror.h"
#include "fileops.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Platform;
using TestSupport::ReadAll;
using TestSupport::TTempDir;

TEST(SplitLines, EndsAtCrLfOrCrLf)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "", {} },
        { "one", { "one" } },
        { "a\r\nb\r\n", { "a", "b" } },
        { "a\nb", { "a", "b" } },
        { "a\rb\r", { "a", "b" } },
        { "a\r\r\nb", { "a", "", "b" } },
        { "\n\n", { "", "" } },
        { "a\n\rb", { "a", "", "b" } }, // LF CR is two line ends
        { "tab\there", { "tab\there" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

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

    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);

    std::vector<std::string> big(2000, std::string(100, 'x'));
    bool raised = false;
    try {
        SaveLinesToHost(file, big, "C:\\Import\\script{1}.uni");
    } catch (const EFileError& e) {
        raised = true;
        EXPECT_EQ(e.File(), "C:\\Import\\script{1}.uni");
        EXPECT_NE(std::string(e.what()).find("script{1}.uni"), std::string::npos);
    }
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
    EXPECT_FALSE(fs.FileExists(""));
    EXPECT_FALSE(fs.DeleteFile("relative.uni"));
    EXPECT_FALSE(fs.Enumerate("", "*.*").IsOpen());
    EXPECT_THROW(fs.LoadLines("x.uni"), EFileError);
    EXPECT_THROW(fs.SaveLines("x.uni", { "a" }), EFileError);
}
