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

// Runs check in a child process whose descriptor limit leaves spare descriptors beyond the
// ones open; true when it returned true there.
bool HoldsWithSpareDescriptors(int spare, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + spare);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::_exit(check() ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    EXPECT_TRUE(HoldsWithSpareDescriptors(8, [&] {
        int visits = 0;
        WalkTree(temp.Path(), [&](const TTreeFile&) {
            ++visits;
            return TWalkStep::Continue;
        });
        return visits == kDepth + 1;
    }));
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

namespace {

// What a visitor learns of a file, as one line.
std::string Seen(const TTreeFile& file)
{
    return std::string(file.WindowsSubdir) + std::string(file.Name) + (file.NameExact ? "" : " (inexact)")
        + " | " + std::string(file.HostDir) + " | " + std::string(file.DiskName);
}

std::vector<std::string> WalkLines(
    const std::filesystem::path& root, TWalkOptions options, std::size_t stopAt = 0)
{
    std::vector<std::string> lines;
    TFolderHandle handle = TFolderHandle::Open(root);
    const bool stopped = WalkTree(
        std::move(handle), root.string(),
        [&](const TTreeFile& file) {
            lines.push_back(Seen(file));
            return lines.size() == stopAt ? TWalkStep::Stop : TWalkStep::Continue;
        },
        options);
    EXPECT_EQ(stopped, stopAt != 0 && lines.size() == stopAt);
    return lines;
}

// A tree of many folders a few levels deep, with files at every level, folders with a full
// stop, links to folders and files inside and outside the tree, names CP1252 spells and
// one it cannot, an empty folder and an unreadable one (readable all the same to root).
std::filesystem::path MakeWideTree(TTempDir& temp)
{
    unsigned seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    const std::filesystem::path root = temp.Path() / "tree";
    const std::function<void(const std::string&, int)> fill = [&](const std::string& dir, int depth) {
        for (unsigned i = 0, files = next(12); i < files; ++i)
            temp.Write("tree/" + dir + "f" + std::to_string(i) + ".jpg", "x");
        if (depth == 3)
            return;
        for (unsigned i = 0, folders = next(4); i < folders; ++i)
            fill(dir + "s" + std::to_string(i) + (next(6) == 0 ? ".alt" : "") + "/", depth + 1);
    };
    for (int i = 0; i < 24; ++i) {
        temp.Write("tree/top" + std::to_string(i) + ".jpg", "x");
        fill("g" + std::to_string(i) + (i % 7 == 3 ? ".2003" : "") + "/", 1);
    }
    // A narrow part: one folder, then a few, then many.
    for (int i = 0; i < 3; ++i)
        fill("eng/x/" + std::to_string(i) + "/", 0);
    temp.Write("tree/\xc3\x84ste/\xc3\xb6l.jpg", "x");
    temp.Write("tree/\xe6\x97\xa5/\xe6\x9c\xac.jpg", "x"); // no CP1252 spelling
    std::filesystem::create_directories(root / "leer");
    temp.Write("tree/zu/geheim.jpg", "x");
    std::filesystem::permissions(root / "zu", std::filesystem::perms::none);
    const auto outside = temp.Write("draussen/e.jpg", "x");
    std::filesystem::create_directory_symlink(outside.parent_path(), root / "Link");
    std::filesystem::create_directory_symlink(root / "g1", root / "g2" / "Schleife");
    std::filesystem::create_symlink(outside, root / "g4" / "bild.jpg");
    return root;
}

} // namespace

// The walk on several threads meets what the walk on one thread meets, in the same order
// and with the same texts, wherever the visitor stops it, also with a descriptor budget
// that makes each thread give folders up.
TEST(WalkTree, OnSeveralThreadsGivesTheWalkOnOnesFilesInItsOrder)
{
    TTempDir temp;
    const std::filesystem::path root = MakeWideTree(temp);
    // The whole tree, and its narrow part, whose few folders are listed level by level
    // before any is shared out.
    for (const std::filesystem::path& walked : { root, root / "eng" }) {
        const std::vector<std::string> plain = WalkLines(walked, {});
        ASSERT_GT(plain.size(), 20U);
        for (const std::size_t maxOpen : { 0, 45, 12 }) {
            for (const std::size_t threads : { 2, 4, 8 }) {
                SCOPED_TRACE(walked.filename().string() + ", max open " + std::to_string(maxOpen)
                    + ", threads " + std::to_string(threads));
                const TWalkOptions options { maxOpen, threads };
                EXPECT_EQ(WalkLines(walked, options), plain);
                for (const std::size_t stopAt :
                    { std::size_t { 1 }, std::size_t { 7 }, plain.size() / 2, plain.size() })
                    EXPECT_EQ(WalkLines(walked, options, stopAt),
                        std::vector<std::string>(
                            plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(stopAt)));
            }
        }
    }
    // A visitor's error ends the walk on the calling thread, the workers with it.
    int visits = 0;
    EXPECT_THROW(WalkTree(
                     TFolderHandle::Open(root), root.string(),
                     [&](const TTreeFile&) {
                         if (++visits == 100)
                             throw std::runtime_error("visitor");
                         return TWalkStep::Continue;
                     },
                     TWalkOptions { 0, 4 }),
        std::runtime_error);
    EXPECT_EQ(visits, 100);
    std::filesystem::permissions(root / "zu", std::filesystem::perms::owner_all);
}

// Threads that run out of descriptors between them leave the walk to the calling thread,
// which goes on from the first file not yet visited: nothing is skipped or met twice.
TEST(WalkTree, OnSeveralThreadsALowDescriptorLimitSkipsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers look at memory through a pipe of their own, which a process out of
    // descriptors cannot open: what they report there is false.
    GTEST_SKIP() << "needs a build without sanitizers";
#endif
    TTempDir temp;
    for (int i = 0; i < 6; ++i) {
        temp.Write("r" + std::to_string(i) + ".jpg", "x");
        const auto dir = temp.Path() / ("k" + std::to_string(i));
        std::filesystem::create_directory(dir);
        MakeChain(dir, 40);
    }
    const std::vector<std::string> plain = WalkLines(temp.Path(), {});
    EXPECT_TRUE(HoldsWithSpareDescriptors(10, [&] {
        return WalkLines(temp.Path(), TWalkOptions { 45, 4 }) == plain;
    }));
}
