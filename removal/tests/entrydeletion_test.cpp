#include "entrydeletion.h"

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
const std::string kFurniture = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 1797901486\n"
                               "#time=1dd91b06f952564\n";
const std::string kSessel = "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\"\"\n";
const std::string kTisch = "\"Tisch\"=\"Tisch\"\n";
const std::string kGadgets = "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2] 1797901471\n";
const std::string kVase = "\"Vase\"=\"\"\n";

struct TEntryCase {
    const char* Name;
    bool Gadget;
    std::string ValueName;
    std::string Before, After;
};

class DeleteEntryTest : public testing::TestWithParam<TEntryCase> { };

TEST_P(DeleteEntryTest, RemovesOnlyThatValue)
{
    TestSupport::TTempDir temp;
    const auto hive = temp.Write("user.reg", GetParam().Before);
    const Platform::TWinePrefix prefix(temp.Path());
    if (GetParam().Gadget)
        Removal::DeleteGadgetEntry(prefix, GetParam().ValueName);
    else
        Removal::DeleteFurnitureEntry(prefix, GetParam().ValueName);
    EXPECT_EQ(TestSupport::ReadAll(hive), GetParam().After);
}

const std::string kFull = kHead + kFurniture + kSessel + kTisch + kGadgets + kVase;

INSTANTIATE_TEST_SUITE_P(Cases, DeleteEntryTest,
    testing::Values(TEntryCase { "Furniture", false, "Sessel01:2", kFull,
                        kHead + kFurniture + kTisch + kGadgets + kVase },
        TEntryCase {
            "NameCaseIgnored", false, "sessel01:2", kFull, kHead + kFurniture + kTisch + kGadgets + kVase },
        // The key stays when its last value goes.
        TEntryCase {
            "GadgetKeyBecomesEmpty", true, "Vase", kFull, kHead + kFurniture + kSessel + kTisch + kGadgets },
        TEntryCase { "OtherKeyUntouched", true, "Tisch", kFull, kFull },
        TEntryCase { "MissingValue", false, "Schrank", kFull, kFull },
        // Nothing is created for a missing key.
        TEntryCase {
            "MissingKey", true, "Vase", kHead + kFurniture + kSessel, kHead + kFurniture + kSessel }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DeleteEntryTest, MissingHiveChangesNothing)
{
    TestSupport::TTempDir temp;
    Removal::DeleteFurnitureEntry(Platform::TWinePrefix(temp.Path()), "Tisch");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "user.reg"));
}

} // namespace
