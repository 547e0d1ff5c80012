// SPDX-License-Identifier: MIT
// The exclusive file lock: one holder at a time across processes, released when the
// holder ends.

#include "filelock.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Whether a forked child gets the lock within waitMs (exit code 0) or not (1).
bool ChildGetsLock(const std::filesystem::path& file, int waitMs)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Platform::TExclusiveFileLock::Acquire(file, waitMs).Held() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLockTest, OneHolderAtATimeAndFreedWhenReleasedOrEnded)
{
    TestSupport::TTempDir temp;
    const auto file = temp.Path() / "locks" / "a.lock"; // the folder is made
    {
        Platform::TExclusiveFileLock held = Platform::TExclusiveFileLock::Acquire(file, 0);
        ASSERT_TRUE(held.Held());
        EXPECT_FALSE(ChildGetsLock(file, 100));
        // The holding process shares it: a nested step never waits for its own run, and
        // the lock stays until the last holder lets go.
        {
            auto nested = Platform::TExclusiveFileLock::Acquire(file, 0);
            EXPECT_TRUE(nested.Held());
        }
        EXPECT_FALSE(ChildGetsLock(file, 0));
        Platform::TExclusiveFileLock moved = std::move(held);
        EXPECT_FALSE(held.Held()); // NOLINT(bugprone-use-after-move)
        EXPECT_FALSE(ChildGetsLock(file, 0));
    }
    EXPECT_TRUE(ChildGetsLock(file, 0));

    // A holder killed while holding it leaves nothing behind.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const auto lock = Platform::TExclusiveFileLock::Acquire(file, 0);
        [[maybe_unused]] const auto n = ::write(ready[1], lock.Held() ? "1" : "0", 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, '1');
    EXPECT_FALSE(ChildGetsLock(file, 0));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(ChildGetsLock(file, 0));
}

TEST(FileLockTest, AWaitingProgramGetsTheLockOnceItIsFreed)
{
    TestSupport::TTempDir temp;
    const auto file = temp.Path() / "b.lock";
    auto held = Platform::TExclusiveFileLock::Acquire(file, 0);
    int waited = 0;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Platform::TExclusiveFileLock::Acquire(file, 5000).Held() ? 0 : 1);
    ::usleep(150000);
    held.Release();
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // whileWaiting runs between the tries.
    auto again = Platform::TExclusiveFileLock::Acquire(file, 0);
    ASSERT_TRUE(again.Held());
    const pid_t counter = ::fork();
    if (counter == 0) {
        Platform::TExclusiveFileLock::Acquire(file, 200, [&waited] { ++waited; });
        ::_exit(waited > 0 ? 0 : 1);
    }
    ::waitpid(counter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileLockTest, AFolderHasOneIdentityWhateverPathReachesIt)
{
    TestSupport::TTempDir temp;
    std::filesystem::create_directory(temp.Path() / "prefix");
    std::filesystem::create_directory_symlink(temp.Path() / "prefix", temp.Path() / "link");
    const auto identity = Platform::FolderIdentity(temp.Path() / "prefix");
    ASSERT_TRUE(identity);
    EXPECT_EQ(Platform::FolderIdentity(temp.Path() / "link"), identity);
    EXPECT_NE(Platform::FolderIdentity(temp.Path()), identity);
    EXPECT_FALSE(Platform::FolderIdentity(temp.Path() / "missing"));
    EXPECT_THROW(Platform::TExclusiveFileLock::Acquire(temp.Path() / "prefix", 0), std::runtime_error);
}

} // namespace
