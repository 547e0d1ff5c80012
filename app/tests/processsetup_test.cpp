// SPDX-License-Identifier: MIT
// Under a file-size limit a save must fail with an error naming the file, not end the
// program by signal and leave its temporary file behind.

#include "processsetup.h"

#include "fileerror.h"
#include "fileops.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kShownName = "C:\\Import\\big{1}.uni";

enum TChildResult : int { kNamedError = 0, kNoError = 1, kWrongError = 2, kLitter = 3, kChanged = 4 };

// Runs in the forked child: the limit and the signal's disposition stay there.
[[noreturn]] void SaveUnderLimit(const fs::path& dir, bool ignoreSignal)
{
    if (ignoreSignal)
        ProcessSetup::IgnoreFileSizeSignal();
    const struct rlimit limit {
        64 * 1024, 64 * 1024
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    const fs::path file = dir / "big{1}.uni";
    const std::vector<std::string> lines(20000, std::string(60, 'x'));
    int result = kNoError;
    try {
        Platform::SaveLinesToHost(file, lines, kShownName);
    } catch (const Platform::EFileError& error) {
        result = error.File() == kShownName && error.Reason() == std::strerror(EFBIG) ? kNamedError
                                                                                      : kWrongError;
    }
    if (result == kNamedError && std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 1)
        result = kLitter;
    if (result == kNamedError && TestSupport::ReadAll(file) != "old\r\n")
        result = kChanged;
    _exit(result);
}

int ForkedSave(const fs::path& dir, bool ignoreSignal)
{
    const pid_t child = fork();
    if (child == 0)
        SaveUnderLimit(dir, ignoreSignal);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

} // namespace

TEST(IgnoreFileSizeSignal, AWritePastTheLimitFailsWithAnErrorNamingTheFile)
{
    TestSupport::TTempDir dir;
    dir.Write("big{1}.uni", "old\r\n");
    const int status = ForkedSave(dir.Path(), true);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kNamedError);
}

// Without it the same save ends the process: what the start-up guards against.
TEST(IgnoreFileSizeSignal, WithoutItTheSignalEndsTheProcess)
{
    TestSupport::TTempDir dir;
    dir.Write("big{1}.uni", "old\r\n");
    const int status = ForkedSave(dir.Path(), false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

// The program sets it up first thing: its version text, written to a file past the limit,
// fails instead of ending it by signal.
TEST(IgnoreFileSizeSignal, TheProgramIgnoresItFromItsStart)
{
    TestSupport::TTempDir dir;
    const fs::path out = dir.Path() / "version.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(100);
        const struct rlimit limit {
            0, 0
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        execl(ZORVIK_BINARY, "zorvik", "--version", static_cast<char*>(nullptr));
        _exit(101);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_LT(WEXITSTATUS(status), 100);
    EXPECT_EQ(fs::file_size(out), 0u);
}
