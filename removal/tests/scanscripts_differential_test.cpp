// SPDX-License-Identifier: MIT
// The fast script scan against the plain one (referencescan.h) on generated import
// folders: thousands of script files with shared and unshared names, headers and end
// markers in many forms, single-block files that go and read-only ones that cannot.
// Both run on identical copies; result codes, the four lists (order included), the
// message calls and every resulting file must agree byte for byte.

#include "referencescan.h"
#include "scanfolder.h"
#include "scriptscan.h"
#include "testrounds.h"

#include "fileerror.h"
#include "prefixfixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

using TestSupport::TPrefixFixture;

namespace {

struct TOutcome {
    std::optional<Removal::TScanResult> Result;
    std::string Error; // the file an EFileError named
    int MessageCalls = 0;
    Removal::TAssetLists Lists;
};

template <typename TScan> TOutcome Run(const TPrefixFixture& fx, const std::string& blockName, TScan scan)
{
    TOutcome out;
    out.Lists.Surfaces = { "stale.srf" };
    out.Lists.Previews = { "stale" };
    try {
        out.Result
            = scan(fx.FileSystem(), "C:\\Import\\", blockName, out.Lists, [&out] { ++out.MessageCalls; });
    } catch (const Platform::EFileError& e) {
        out.Error = e.File();
    }
    return out;
}

void ExpectSame(const TOutcome& reference, const TOutcome& fast, const std::string& what)
{
    EXPECT_EQ(reference.Result, fast.Result) << what;
    EXPECT_EQ(reference.Error, fast.Error) << what;
    EXPECT_EQ(reference.MessageCalls, fast.MessageCalls) << what;
    EXPECT_EQ(reference.Lists.Surfaces, fast.Lists.Surfaces) << what;
    EXPECT_EQ(reference.Lists.Jpegs, fast.Lists.Jpegs) << what;
    EXPECT_EQ(reference.Lists.Bmps, fast.Lists.Bmps) << what;
    EXPECT_EQ(reference.Lists.Previews, fast.Lists.Previews) << what;
}

// What the generated cases reached, so that a generator that stopped producing a case
// shows up as a failure rather than as a test that compares less than it claims.
struct TTally {
    int Results[3] = {};
    int Errors = 0;
    int WithNames = 0;
};

// Generates one folder into two prefixes, then deletes a series of items in both, one
// with each scan, comparing after every deletion.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

void Compare(std::uint32_t seed, int files, int deletions, TTally& tally)
{
    std::mt19937 random(seed);
    TestSupport::TScanFolder folder = TestSupport::GenerateScanFolder(random, files);
    // A script file that cannot be read ends every scan that reaches it (a dangling link:
    // none on Windows, where Wine makes no links).
    if (!kWindows && seed % 10 == 0)
        folder.Files.insert(folder.Files.begin() + static_cast<std::ptrdiff_t>(seed % folder.Files.size()),
            { "broken{" + std::to_string(seed) + "}.uni", {}, TestSupport::TScanFile::TKind::BrokenLink });
    TPrefixFixture reference;
    TPrefixFixture fast;
    folder.WriteInto(reference);
    folder.WriteInto(fast);
    ASSERT_EQ(TestSupport::Enumerated(reference), TestSupport::Enumerated(fast)) << "both enumerate alike";

    for (int d = 0; d < deletions; ++d) {
        const std::string item = folder.PickItem(random);
        const std::string what
            = "seed " + std::to_string(seed) + ", deletion " + std::to_string(d) + ": " + item;
        const TOutcome a = Run(reference, item, Removal::Reference::ScanScripts);
        const TOutcome b = Run(fast, item, Removal::ScanScripts);
        ExpectSame(a, b, what);
        if (a.Result)
            ++tally.Results[static_cast<int>(*a.Result)];
        else
            ++tally.Errors;
        if (!a.Lists.Surfaces.empty() || !a.Lists.Jpegs.empty() || !a.Lists.Bmps.empty())
            ++tally.WithNames;
        ASSERT_EQ(TestSupport::Contents(reference), TestSupport::Contents(fast)) << what;
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(ScanScriptsDifferentialTest, ManySmallFolders)
{
    TTally tally;
    const auto seeds = static_cast<std::uint32_t>(TestSupport::Rounds(50, 200));
    for (std::uint32_t seed = 1; seed <= seeds; ++seed)
        Compare(seed, 3 + static_cast<int>(seed % 7), 4, tally);
    EXPECT_GT(tally.Results[0], 0);
    EXPECT_GT(tally.Results[1], 0);
    EXPECT_GT(tally.Results[2], 0);
    EXPECT_GT(tally.Errors, 0);
    EXPECT_GT(tally.WithNames, 0);
}

TEST(ScanScriptsDifferentialTest, ThousandsOfFiles)
{
    TTally tally;
    const auto seeds = static_cast<std::uint32_t>(TestSupport::Rounds(1, 2));
    for (std::uint32_t seed = 100; seed < 100 + seeds; ++seed)
        Compare(seed, TestSupport::Rounds(1000, 2000), 3, tally);
    EXPECT_GT(tally.WithNames, 0);
}

} // namespace
