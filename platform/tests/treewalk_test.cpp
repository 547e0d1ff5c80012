// SPDX-License-Identifier: MIT
#include "posixio.h"
#include "tempdir.h"
#include "treewalk.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Platform;
using TestSupport::TTempDir;

TEST(WalkTree, VisitsFilesDepthFirstSkippingFoldersWithAFullStopAndLinks)
{
    TTempDir temp;
    temp.Write("a.jpg", "x");
    temp.Write("Holz/b.jpg", "x");
    temp.Write("Holz/Eiche/c.jpg", "x");
    temp.Write("alt.2003/hidden.jpg", "x");
    temp.Write("\xc3\x84ste/d.jpg", "x"); // a folder named with an umlaut
    const auto outside = temp.Write("../" + temp.Path().filename().string() + "-outside/e.jpg", "x");
    std::filesystem::create_directory_symlink(outside.parent_path(), temp.Path() / "Link");
    std::filesystem::create_directory_symlink(temp.Path(), temp.Path() / "Holz" / "Loop");

    std::set<std::string> seen;
    const bool stopped = WalkTree(temp.Path(), [&](const TTreeFile& file) {
        seen.insert(std::string(file.WindowsSubdir) + std::string(file.Name));
        EXPECT_TRUE(std::filesystem::exists(file.HostPath()) || std::filesystem::is_symlink(file.HostPath()));
        return TWalkStep::Continue;
    });
    EXPECT_FALSE(stopped);
    // Links are met as files and never entered.
    EXPECT_EQ(seen,
        (std::set<std::string> {
            "a.jpg", "Holz\\b.jpg", "Holz\\Eiche\\c.jpg", "\xc4ste\\d.jpg", "Link", "Holz\\Loop" }));
    std::filesystem::remove_all(outside.parent_path());
}

TEST(WalkTree, StopsAtTheVisitorsWordAndTreatsAMissingRootAsEmpty)
{
    TTempDir temp;
    temp.Write("one/a.jpg", "x");
    temp.Write("two/b.jpg", "x");
    int visits = 0;
    EXPECT_TRUE(WalkTree(temp.Path(), [&](const TTreeFile&) {
        ++visits;
        return TWalkStep::Stop;
    }));
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(WalkTree(temp.Path() / "missing", [&](const TTreeFile&) { return TWalkStep::Stop; }));
}

namespace {

// A chain of folders "d" depth levels deep below root, a file "f<level>.jpg" in every
// level that filesEvery divides. Built and removed relative to descriptors: the host path
// outgrows PATH_MAX.
void MakeChain(const std::filesystem::path& root, int depth, int filesEvery = 1)
{
    TUniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
    for (int level = 0; level <= depth; ++level) {
        const std::string file = "f" + std::to_string(level) + ".jpg";
        if (level % filesEvery == 0)
            TUniqueFd(::openat(dir.Get(), file.c_str(), O_WRONLY | O_CREAT, 0644));
        if (level == depth)
            break;
        ASSERT_EQ(::mkdirat(dir.Get(), "d", 0755), 0);
        dir = TUniqueFd(::openat(dir.Get(), "d", O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(dir.IsOpen());
    }
}

// Removes from the deepest level up. Descriptors are kept every kStride levels, so each
// level is reached from the nearest of them.
void RemoveChain(const std::filesystem::path& root, int depth)
{
    constexpr int kStride = 128;
    std::vector<TUniqueFd> marks; // marks[k]: level k * kStride
    marks.emplace_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
    {
        TUniqueFd dir(::dup(marks.back().Get()));
        for (int level = 1; level <= depth; ++level) {
            dir = TUniqueFd(::openat(dir.Get(), "d", O_RDONLY | O_DIRECTORY));
            if (level % kStride == 0)
                marks.emplace_back(::dup(dir.Get()));
        }
    }
    for (int level = depth; level >= 0; --level) {
        const int mark = level / kStride;
        TUniqueFd dir(::dup(marks[mark].Get()));
        for (int i = mark * kStride; i < level; ++i)
            dir = TUniqueFd(::openat(dir.Get(), "d", O_RDONLY | O_DIRECTORY));
        const std::string file = "f" + std::to_string(level) + ".jpg";
        ::unlinkat(dir.Get(), file.c_str(), 0);
        ::unlinkat(dir.Get(), "d", AT_REMOVEDIR);
    }
}

int OpenDescriptors()
{
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

} // namespace

// Runs body on a thread with a small stack: a walk that recursed per folder would
// overflow it long before the chain's end.
void OnSmallStack(const std::function<void()>& body)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 << 10);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// Deeper than a small call stack would carry, and far more folders than descriptors.
TEST(WalkTree, WalksAChainOfAnyDepthWithFewDescriptors)
{
    TTempDir temp;
    constexpr int kDepth = 3000;
    constexpr int kFilesEvery = 300;
    MakeChain(temp.Path(), kDepth, kFilesEvery);
    const int before = OpenDescriptors();
    int visits = 0;
    int maxOpen = 0;
    std::set<std::string> seen;
    OnSmallStack([&] {
        WalkTree(temp.Path(), [&](const TTreeFile& file) {
            seen.insert(std::string(file.Name));
            struct stat st { };
            EXPECT_EQ(
                ::fstatat(FdOf(file.Folder), std::string(file.DiskName).c_str(), &st, AT_SYMLINK_NOFOLLOW),
                0);
            maxOpen = std::max(maxOpen, OpenDescriptors() - before);
            ++visits;
            return TWalkStep::Continue;
        });
    });
    EXPECT_EQ(visits, kDepth / kFilesEvery + 1);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(visits));
    EXPECT_LE(maxOpen, static_cast<int>(kMaxWalkFolders) + 1); // and the listing of /proc/self/fd
    RemoveChain(temp.Path(), kDepth);
}

// A walk that must give folders up and open them again meets the same files, in the same
// order, each visited with a descriptor of its own folder.
TEST(WalkTree, AFolderGivenUpIsOpenedAgainAndWalkedToTheEnd)
{
    TTempDir temp;
    std::function<void(const std::filesystem::path&, int)> grow = [&](const std::filesystem::path& at,
                                                                      int depth) {
        for (int i = 0; i < 3; ++i) {
            temp.Write(std::filesystem::relative(at / ("f" + std::to_string(i) + ".jpg"), temp.Path()), "x");
            if (depth > 0)
                grow(at / ("s" + std::to_string(i)), depth - 1);
        }
    };
    grow(temp.Path(), 5);
    auto walk = [&](std::size_t maxOpen) {
        std::vector<std::string> seen;
        TFolderHandle root = TFolderHandle::Open(temp.Path());
        WalkTree(
            std::move(root), temp.Path().string(),
            [&](const TTreeFile& file) {
                struct stat byFd {
                }, byPath {};
                EXPECT_EQ(::fstatat(FdOf(file.Folder), std::string(file.DiskName).c_str(), &byFd, 0), 0);
                EXPECT_EQ(::stat(file.HostPath().c_str(), &byPath), 0);
                EXPECT_EQ(byFd.st_ino, byPath.st_ino);
                seen.push_back(std::string(file.WindowsSubdir) + std::string(file.Name));
                return TWalkStep::Continue;
            },
            TWalkOptions { maxOpen });
        return seen;
    };
    const auto plenty = walk(100);
    EXPECT_EQ(plenty.size(), 3u * (1 + 3 + 9 + 27 + 81 + 243));
    EXPECT_EQ(walk(2), plenty);
    EXPECT_EQ(walk(3), plenty);
}

// A folder larger than one read of its entries, given up part way through with its
// remaining entries read into memory, is walked entry for entry in the order the file
// system lists it, with no entry lost or doubled at the seams between reads.
TEST(WalkTree, AFolderOfManyReadsGivesEveryEntryOnceInTheListingsOrder)
{
    TTempDir temp;
    const std::string padding(90, 'n');
    for (int i = 0; i < 1500; ++i)
        temp.Write("big/" + padding + std::to_string(i) + ".jpg", "x");
    for (int i = 0; i < 4; ++i)
        temp.Write("big/s" + std::to_string(i) + "/d/f.jpg", "x");

    // What a directory stream lists, depth first, for folders as the walk enters them.
    std::vector<std::string> expected;
    std::function<void(const std::filesystem::path&, const std::string&)> list
        = [&](const std::filesystem::path& dir, const std::string& subdir) {
              DIR* stream = ::opendir(dir.c_str());
              ASSERT_NE(stream, nullptr);
              while (const dirent* entry = ::readdir(stream)) {
                  const std::string name = entry->d_name;
                  if (name == "." || name == "..")
                      continue;
                  if (std::filesystem::is_directory(dir / name))
                      list(dir / name, subdir + name + "\\");
                  else
                      expected.push_back(subdir + name);
              }
              ::closedir(stream);
          };
    list(temp.Path(), "");
    ASSERT_EQ(expected.size(), 1504u);

    for (const std::size_t maxOpen : { std::size_t { 100 }, std::size_t { 3 } }) {
        std::vector<std::string> seen;
        WalkTree(
            TFolderHandle::Open(temp.Path()), temp.Path().string(),
            [&](const TTreeFile& file) {
                seen.push_back(std::string(file.WindowsSubdir) + std::string(file.Name));
                return TWalkStep::Continue;
            },
            TWalkOptions { maxOpen });
        EXPECT_EQ(seen, expected) << "at most " << maxOpen << " folders open";
    }
}

// With the process's own descriptor limit lower than the walk's, no folder is skipped.
TEST(WalkTree, ALowDescriptorLimitSkipsNoFolder)
{
    TTempDir temp;
    constexpr int kDepth = 300;
    MakeChain(temp.Path(), kDepth);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 8);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        int visits = 0;
        WalkTree(temp.Path(), [&](const TTreeFile&) {
            ++visits;
            return TWalkStep::Continue;
        });
        ::_exit(visits == kDepth + 1 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    RemoveChain(temp.Path(), kDepth);
}

// A folder whose descriptor was given up and that is swapped while the walk is below it
// (for another folder or for a link to one elsewhere) is not entered again: the rest of
// its entries are passed over and nothing of what took its place is visited.
TEST(WalkTree, AFolderSwappedWhileGivenUpIsPassedOver)
{
    for (const bool byLink : { false, true }) {
        SCOPED_TRACE(byLink ? "swapped for a link" : "swapped for a folder");
        TTempDir temp;
        constexpr int kFiles = 50;
        for (int i = 0; i < kFiles; ++i)
            temp.Write("tree/a/z" + std::to_string(i) + ".jpg", "x");
        temp.Write("tree/a/b/c/g.jpg", "x");
        // The entries of a that the walk meets after b, in the folder's own order.
        int afterB = 0;
        {
            TUniqueDir listing(TUniqueFd(::open((temp.Path() / "tree/a").c_str(), O_RDONLY | O_DIRECTORY)));
            bool seenB = false;
            while (const dirent* entry = listing.Next()) {
                if (std::string(entry->d_name) == "b")
                    seenB = true;
                else if (seenB)
                    ++afterB;
            }
        }
        ASSERT_GT(afterB, 0) << "b is the last entry of a: nothing to pass over";

        std::set<ino_t> impostors;
        int visitsOfA = 0;
        bool sawG = false;
        TFolderHandle root = TFolderHandle::Open(temp.Path() / "tree");
        WalkTree(
            std::move(root), (temp.Path() / "tree").string(),
            [&](const TTreeFile& file) {
                struct stat st { };
                EXPECT_EQ(::fstatat(FdOf(file.Folder), std::string(file.DiskName).c_str(), &st,
                              AT_SYMLINK_NOFOLLOW),
                    0);
                EXPECT_FALSE(impostors.contains(st.st_ino)) << file.WindowsSubdir << file.Name;
                if (file.Name == "g.jpg") {
                    sawG = true;
                    // a was given up to open c (two folders at most); now it is swapped.
                    std::filesystem::rename(temp.Path() / "tree/a", temp.Path() / "away");
                    const std::filesystem::path other
                        = byLink ? temp.Path() / "elsewhere" : temp.Path() / "tree/a";
                    for (int i = 0; i < kFiles; ++i) {
                        const auto path
                            = temp.Write(std::filesystem::relative(
                                             other / ("z" + std::to_string(i) + ".jpg"), temp.Path()),
                                "y");
                        struct stat made { };
                        ::stat(path.c_str(), &made);
                        impostors.insert(made.st_ino);
                    }
                    if (byLink)
                        std::filesystem::create_directory_symlink(other, temp.Path() / "tree/a");
                } else if (file.WindowsSubdir == "a\\") {
                    ++visitsOfA;
                }
                return TWalkStep::Continue;
            },
            TWalkOptions { 2 });
        EXPECT_TRUE(sawG);
        EXPECT_EQ(visitsOfA, kFiles - afterB);
    }
}
