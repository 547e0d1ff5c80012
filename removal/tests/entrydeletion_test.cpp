// SPDX-License-Identifier: MIT
#include "entrydeletion.h"

#include "fakewineserver.h"
#include "fileops.h"
#include "tempdir.h"
#include "wineprefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kHead = "WINE REGISTRY Version 2\n"
                          ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
                          "\n"
                          "#arch=win64\n"
                          "\n";
// Four backslashes in the source are two in the file, which is how the hive writes one separator
// in a key's name.
const std::string kFurniture = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 1797901486\n"
                               "#time=1dd91b06f952564\n";
// The data contains escaped quotes, so removing this line needs a parser that does not end the
// string at the first inner quote.
const std::string kSessel = "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\"\"\n";
const std::string kTisch = "\"Tisch\"=\"Tisch\"\n";
// Starts with the blank line that separates two keys. It belongs to this piece, so it must survive
// when the values above it go.
const std::string kGadgets = "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2] 1797901471\n";
// A value with empty data still exists: deleting it gives Removed and not NotThere.
const std::string kVase = "\"Vase\"=\"\"\n";

using enum Platform::TValueRemoval;

// Before and After are whole hive texts. Where nothing is to be removed, both are the same.
struct TEntryCase {
    const char* Name;
    bool Gadget;
    std::string ValueName;
    std::string Before, After;
    Platform::TValueRemoval Result;
};

class DeleteEntryTest : public testing::TestWithParam<TEntryCase> { };

// The whole file is compared byte for byte, so the numbers in the key headers and the #time line
// must also stay as they were.
TEST_P(DeleteEntryTest, RemovesOnlyThatValue)
{
    TestSupport::TTempDir temp;
    const auto hive = temp.Write("user.reg", GetParam().Before);
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(temp.Path()) };
    const Removal::TItemKind kind
        = GetParam().Gadget ? Removal::TItemKind::Gadget : Removal::TItemKind::Furniture;
    const auto result = Removal::DeleteEntry(fileSystem, kind, GetParam().ValueName);
    EXPECT_EQ(result, GetParam().Result);
    EXPECT_EQ(TestSupport::ReadAll(hive), GetParam().After);
}

// Has to stand below the pieces it joins, because strings at namespace scope are initialised in
// the order of their definition within a file.
const std::string kFull = kHead + kFurniture + kSessel + kTisch + kGadgets + kVase;

INSTANTIATE_TEST_SUITE_P(Cases, DeleteEntryTest,
    testing::Values(TEntryCase { "Furniture", false, "Sessel01:2", kFull,
                        kHead + kFurniture + kTisch + kGadgets + kVase, Removed },
        TEntryCase { "NameCaseIgnored", false, "sessel01:2", kFull,
            kHead + kFurniture + kTisch + kGadgets + kVase, Removed },
        // The key stays when its last value goes.
        TEntryCase { "GadgetKeyBecomesEmpty", true, "Vase", kFull,
            kHead + kFurniture + kSessel + kTisch + kGadgets, Removed },
        TEntryCase { "OtherKeyUntouched", true, "Tisch", kFull, kFull, NotThere },
        TEntryCase { "MissingValue", false, "Schrank", kFull, kFull, NotThere },
        // Nothing is created for a missing key.
        TEntryCase { "MissingKey", true, "Vase", kHead + kFurniture + kSessel, kHead + kFurniture + kSessel,
            NotThere }),
    [](const auto& info) { return std::string(info.param.Name); });

// A hive that does not exist gives the same result as a missing value, and the attempt must not
// create the file.
TEST(DeleteEntryTest, MissingHiveChangesNothing)
{
    TestSupport::TTempDir temp;
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(temp.Path()) };
    EXPECT_EQ(Removal::DeleteFurnitureEntry(fileSystem, "Tisch"), NotThere);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "user.reg"));
}

// A server that runs for the prefix is told apart from a value that is not there.
TEST(DeleteEntryTest, RunningServerIsReportedAndNothingWritten)
{
    TestSupport::TTempDir temp;
    const auto hive = temp.Write("user.reg", kFull);
    // The folder's name is derived from the prefix path, which ties this server to the prefix even
    // though the folder lies elsewhere.
    TestSupport::TFakeWineServer server(
        temp.Path() / "elsewhere" / TestSupport::ServerFolderFor(temp.Path()), {});
    // Without a server that is up, the deletion would go through and the test would fail for the
    // wrong reason.
    ASSERT_TRUE(server.Ready());
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(temp.Path()) };
    // "Tisch" is present in kFull, so only the running server can keep the result from being
    // Removed.
    EXPECT_EQ(Removal::DeleteFurnitureEntry(fileSystem, "Tisch"), HostRunning);
    EXPECT_EQ(TestSupport::ReadAll(hive), kFull);
}

} // namespace
