// SPDX-License-Identifier: MIT
#include "fileerror.h"
#include "posixio.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace Platform;
using TestSupport::TTempDir;

namespace {

// Checks the file readers, the raw descriptor loops and the existence test against real files,
// links, FIFOs and pipes. The refused-input cases run through one parameterised test: a case
// plants something at a path, and the read that follows has to throw an EFileError. The other
// tests write known bytes and compare what comes back, including how it was cut into pieces. Tests
// share no state, since each sets up its own temporary folder or pipe.
struct TRefusedCase {
    const char* Name;
    std::function<void(const std::filesystem::path&)> Plant;
    const char* Reason; // a part of what the error says
};

class RefusedInputTest : public testing::TestWithParam<TRefusedCase> { };

// None of these may block, read without end or fill memory: each is an error naming the
// file, raised at once.
TEST_P(RefusedInputTest, IsAnErrorNamingTheFile)
{
    TTempDir temp;
    // The braces have to come through into e.File() unchanged. The error must carry the name
    // passed as second argument, not this host path.
    const auto file = temp.Path() / "a{fifo}.uni";
    // An ASSERT failing inside Plant returns from the lambda only, so the read below still runs.
    GetParam().Plant(file);
    try {
        ReadFileBytes(file, "C:\\Import\\a{fifo}.uni");
        FAIL() << "read without error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.File(), "C:\\Import\\a{fifo}.uni");
        EXPECT_NE(e.Reason().find(GetParam().Reason), std::string::npos) << e.Reason();
    }
}

// The last lambda supplies the test name suffix, so each Name must be unique and made of
// characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedInputTest,
    testing::Values(TRefusedCase { "Fifo", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                        "not a regular file" },
        TRefusedCase { "LinkToAnEndlessDevice",
            [](const auto& f) { std::filesystem::create_symlink("/dev/zero", f); }, "not a regular file" },
        TRefusedCase {
            "Directory", [](const auto& f) { std::filesystem::create_directory(f); }, "directory" },
        TRefusedCase { "Missing", [](const auto&) {}, "No such file" },
        // Sparse: takes no disk space, but reading it would take more memory than allowed.
        TRefusedCase { "LargerThanTheLimit",
            [](const auto& f) {
                TUniqueFd fd(::open(f.c_str(), O_WRONLY | O_CREAT, 0644));
                // One byte over the limit is the smallest size that has to be refused.
                ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(kMaxInputFileSize + 1)), 0);
            },
            "larger than 256 MiB" }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadFileBytes, ReadsARegularFileWholeAlsoRelativeToAFolder)
{
    TTempDir temp;
    std::string bytes(100000, 'x');
    // A differing last byte exposes a lost or repeated tail.
    bytes[99999] = 'y';
    temp.Write("sub/big.jpg", bytes);
    EXPECT_EQ(ReadFileBytes(temp.Path() / "sub/big.jpg"), bytes);
    const TFolderHandle dir = TFolderHandle::Open(temp.Path() / "sub");
    EXPECT_EQ(ReadFileBytesAt(dir, "big.jpg"), bytes);
    // An empty file is valid input and gives an empty string, not an error.
    temp.Write("empty.uni", "");
    EXPECT_EQ(ReadFileBytes(temp.Path() / "empty.uni"), "");
}

TEST(ReadFileBytesInPieces, HandsOverTheFileInOrderUntilAsked)
{
    TTempDir temp;
    std::string bytes(kInputPieceSize * 5 / 2, 'x');
    // Markers every 997 bytes (a, j, s, b, ...) make swapped or repeated pieces show up in the
    // comparison.
    for (std::size_t i = 0; i < bytes.size(); i += 997)
        bytes[i] = static_cast<char>('a' + i % 26);
    const auto file = temp.Write("big{.uni", bytes);
    std::string buffer;
    std::string got;
    std::vector<std::size_t> sizes;
    ReadFileBytesInPieces(file, {}, buffer, [&](std::string_view piece) {
        got += piece;
        sizes.push_back(piece.size());
        return true;
    });
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(sizes, (std::vector<std::size_t> { kInputPieceSize, kInputPieceSize, kInputPieceSize / 2 }));

    int calls = 0;
    // The first call returns false because 1 > 5 does not hold; ignoring that would give three
    // calls for this file.
    ReadFileBytesInPieces(file, {}, buffer, [&](std::string_view) { return ++calls > 5; });
    EXPECT_EQ(calls, 1) << "stops when consume says so";
    // The counter carries on from 1, so a single piece handed over would make it 2.
    ReadFileBytesInPieces(
        temp.Write("empty{.uni", ""), {}, buffer, [&](std::string_view) { return ++calls > 0; });
    EXPECT_EQ(calls, 1) << "an empty file hands over no piece";
    try {
        ReadFileBytesInPieces(
            temp.Path() / "gone{.uni", "C:\\gone{.uni", buffer, [](std::string_view) { return true; });
        FAIL() << "no error raised";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.File(), "C:\\gone{.uni");
    }
}

// A pipe hands its bytes over in pieces: the one read loop and write loop go on until all
// arrived.
TEST(ReadWriteLoops, CarryEveryByteAcrossShortTransfers)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TUniqueFd readEnd(fds[0]);
    TUniqueFd writeEnd(fds[1]);
    const std::string bytes(1 << 20, 'z'); // more than a pipe holds at once
    // Writing needs its own process: with nobody draining the full pipe, a single one would block
    // in the write forever.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        readEnd.Close();
        ::_exit(WriteAll(writeEnd.Get(), bytes) ? 0 : 1);
    }
    // While the parent keeps a write end open, the reader never sees end of file and would wait
    // for the 10 extra bytes.
    writeEnd.Close();
    // Room for 1048586 bytes when 1048576 arrive, so the read has to end at end of file rather
    // than on a full buffer.
    std::string got(bytes.size() + 10, '\0');
    EXPECT_EQ(ReadUpTo(readEnd.Get(), got.data(), got.size()), static_cast<ssize_t>(bytes.size()));
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Zero means a normal exit with code 0, so a failed WriteAll or a death by signal both show
    // here.
    EXPECT_EQ(status, 0);
}

TEST(HostFileExists, TellsFilesEntriesAndLinksApart)
{
    TTempDir temp;
    const auto file = temp.Write("a.jpg", "x");
    std::filesystem::create_directory(temp.Path() / "dir");
    std::filesystem::create_symlink(temp.Path() / "gone", temp.Path() / "dangling");
    struct TCase {
        const char* Name;
        TExistence Kind;
        bool Expected;
    };
    // Entry follows a link, so a dangling one does not exist, while EntryItself looks at the link
    // and finds it. File also rejects a folder.
    const TCase cases[] = {
        { "a.jpg", TExistence::File, true },
        { "dir", TExistence::File, false },
        { "dir", TExistence::Entry, true },
        { "dangling", TExistence::Entry, false },
        { "dangling", TExistence::EntryItself, true },
        { "missing", TExistence::EntryItself, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostFileExists(temp.Path() / c.Name, c.Kind), c.Expected) << c.Name;
}

} // namespace
