// SPDX-License-Identifier: MIT
// The history's rows as both windows list them: the order (cut-off runs first, then newest
// first, damaged bundles last), the texts, the row a fresh history selects, and which
// selections Restore takes; and the bundles' UTC start times read for local display.

#include "restorehistory.h"

#include "localtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace Removal;

namespace {

// The id doubles as the folder name, and the value name is the caption plus "01", so a tip that
// mixed up the two would be noticed.
TBundleInfo Bundle(const char* id, const char* caption, const char* start, TBundleState state)
{
    TBundleInfo bundle;
    bundle.Id = id;
    bundle.Dir = id;
    bundle.Manifest.DisplayText = caption;
    bundle.Manifest.ValueName = std::string(caption) + "01";
    bundle.Manifest.StartTime = start;
    bundle.Manifest.State = state;
    bundle.Manifest.Kind = TItemKind::Gadget;
    return bundle;
}

std::vector<std::string> Names(const THistory& history)
{
    std::vector<std::string> names;
    for (const THistoryRow& row : history.Rows)
        names.push_back(row.Name);
    return names;
}

TEST(RestoreHistoryTest, RowsComeCutOffFirstThenNewestThenDamaged)
{
    TBundleListing listing;
    // Bundle c is the oldest yet has to come first as the cut-off run; b and d share a start time,
    // so only their folder names can order them.
    listing.Bundles = { Bundle("a", "Alt", "2026-01-02T10:00:00Z", TBundleState::Complete),
        Bundle("b",
            "Zur\xfc"
            "ck",
            "2026-01-03T10:00:00Z", TBundleState::Restored),
        Bundle("c", "Halb", "2026-01-01T09:00:00Z", TBundleState::Started),
        Bundle("d", "Ctl\x01", "2026-01-03T10:00:00Z", TBundleState::Failed) };
    listing.Damaged = { TDamagedBundle { "x", "x-kaputt", "manifest.json: not JSON", std::nullopt } };
    const THistory history = MakeHistory(listing);

    // Equal start times: the later folder name first.
    EXPECT_EQ(Names(history),
        (std::vector<std::string> { "Halb", "Ctl\\x01",
            "Zur\xfc"
            "ck",
            "Alt", "x-kaputt" }));
    // Four bundles against five rows: the damaged one has a row but no entry here. The others
    // stand in row order, so a row number also indexes this list.
    ASSERT_EQ(history.Bundles.size(), 4u);
    EXPECT_EQ(history.Bundles[0].Id, "c");
    const THistoryRow& failed = history.Rows[1];
    EXPECT_EQ(failed.Kind, "Gegenstand");
    EXPECT_EQ(failed.State, "fehlgeschlagen");
    // The control byte is written out as the four characters \x01. In the value name the plain
    // "01" follows it, which gives \x0101.
    EXPECT_EQ(failed.Tip, "\"Ctl\\x01\" [Ctl\\x0101]");
    EXPECT_FALSE(failed.Damaged);
    const THistoryRow& damaged = history.Rows[4];
    EXPECT_TRUE(damaged.Damaged);
    EXPECT_EQ(damaged.Tip, "manifest.json: not JSON");
    EXPECT_EQ(damaged.State,
        "besch\xe4"
        "digt: manifest.json: not JSON");
    EXPECT_EQ(damaged.Time, "");

    // A fresh history selects the run that was cut off; Restore takes only rows of
    // bundles that can still be put back.
    EXPECT_EQ(FirstRestorable(history), 0u);
    // The rows are now c (Started), d (Failed), b (Restored) and a (Complete); all but the
    // restored one can be put back.
    EXPECT_TRUE(RowsRestorable(history, { 0, 1, 3 }));
    // One unsuitable row refuses the whole selection, and so does an empty one.
    EXPECT_FALSE(RowsRestorable(history, {}));
    EXPECT_FALSE(RowsRestorable(history, { 0, 2 })) << "a restored bundle";
    EXPECT_FALSE(RowsRestorable(history, { 4 })) << "a damaged bundle";
    // Ids turn into row numbers: "a" is row 3, while the restored "b" and the unknown "zz" drop
    // out.
    EXPECT_EQ(RestorableRowsOf(history, { "a", "b", "zz" }), std::vector<std::size_t> { 3 });
}

TEST(RestoreHistoryTest, TheNewestRestorableIsSelectedAndNoneWhenAllAreBack)
{
    TBundleListing listing;
    listing.Bundles = { Bundle("a", "Alt", "2026-01-02T10:00:00Z", TBundleState::Complete),
        Bundle("b", "Neu", "2026-01-03T10:00:00Z", TBundleState::Restored) };
    // "Neu" is newer and takes row 0 but is already restored, so the selection falls on "Alt" in
    // row 1.
    EXPECT_EQ(FirstRestorable(MakeHistory(listing)), 1u);
    // Undone counts as put back just like Restored, which leaves nothing to select.
    listing.Bundles[0].Manifest.State = TBundleState::Undone;
    EXPECT_EQ(FirstRestorable(MakeHistory(listing)), std::nullopt);
    EXPECT_EQ(FirstRestorable(MakeHistory({})), std::nullopt);
}

TEST(LocalTimeTest, UtcStartTimesAreReadOrRefused)
{
    struct TCase {
        const char* Text;
        // Seconds since the start of 1970 in UTC; empty where the text must be refused.
        std::optional<std::int64_t> Seconds;
    };
    // A fraction is dropped, and seconds may be left out: 10:20 gives 1772360400, 30 less than
    // 10:20:30. 29 February passes in 2024 but not in 2026, and hour 24, trailing text and a point
    // without digits are refused.
    for (const TCase& c : { TCase { "1970-01-01T00:00:00Z", 0 }, TCase { "2026-03-01T10:20:30Z", 1772360430 },
             TCase { "2026-03-01T10:20:30.123456Z", 1772360430 }, TCase { "2026-03-01 10:20", 1772360400 },
             TCase { "2024-02-29T00:00:00Z", 1709164800 }, TCase { "2026-02-29T00:00:00Z", std::nullopt },
             TCase { "2026-03-01T24:00:00Z", std::nullopt }, TCase { "2026-03-01T10:20:30Zx", std::nullopt },
             TCase { "2026-03-01T10:20:30.Z", std::nullopt }, TCase { "gestern", std::nullopt },
             TCase { "", std::nullopt } })
        EXPECT_EQ(Platform::ParseUtcTime(c.Text), c.Seconds) << c.Text;
    EXPECT_EQ(Platform::FormatCivilTime({ 2026, 3, 1, 9, 5, 7 }), "2026-03-01 09:05:07");
}

#ifndef _WIN32
TEST(LocalTimeTest, TheRowShowsTheUsersTimeZone)
{
    const char* old = std::getenv("TZ");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    // Central European time with its summer time, written out: no zone files needed.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    TBundleListing listing;
    listing.Bundles = { Bundle("w", "Winter", "2026-01-15T10:00:00Z", TBundleState::Complete),
        Bundle("s", "Sommer", "2026-07-15T10:00:00.5Z", TBundleState::Complete),
        Bundle("u", "Unlesbar", "gestern\t", TBundleState::Complete) };
    // The times are turned into local text here, so this has to run while the test's zone is set.
    const THistory history = MakeHistory(listing);
    // The old zone is put back before the first check, because a failing ASSERT leaves the test at
    // once and would pass the changed zone on to later tests.
    if (kept)
        setenv("TZ", kept->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(history.Rows.size(), 3u);
    // The unreadable time sorts ahead of both dates, and its TAB is written out as a backslash and
    // a "t".
    EXPECT_EQ(history.Rows[0].Time, "gestern\\t") << "shown as stored, written out";
    // Summer time adds two hours to 10:00 UTC and the half second is dropped; the winter row below
    // gains one hour.
    EXPECT_EQ(history.Rows[1].Time, "2026-07-15 12:00:00");
    EXPECT_EQ(history.Rows[2].Time, "2026-01-15 11:00:00");
}
#endif

} // namespace
