// SPDX-License-Identifier: MIT
#include "deletetexts.h"
#include "deletionsummary.h"
#include "texts.h"

#include <gtest/gtest.h>

using namespace Removal;
using namespace Texts;

// Checks the texts that go with deleting an item: the question and the failure text depend on the
// kind of item and on the interface language, and the plan summary turns a deletion plan into
// counts. The language is a setting shared by all text lookups, so each test sets it before it
// asks for a text.
TEST(DeleteTexts, EachKindGetsItsOwnQuestionAndFailureAndThePlanSummary)
{
    struct Case {
        std::uint16_t language;
        bool furniture;
        const TTextTable& question;
        const TTextTable& notDeleted;
    };
    const Case cases[] = {
        { 1031, true, TxtAskDeleteFurniture, TxtFurnitureNotDeleted },
        { 1033, true, TxtAskDeleteFurniture, TxtFurnitureNotDeleted },
        { 1031, false, TxtAskDeleteGadget, TxtGadgetNotDeleted },
        { 1033, false, TxtAskDeleteGadget, TxtGadgetNotDeleted },
    };
    for (const Case& c : cases) {
        // Has to come before both DeleteTexts and Txt, so that the two sides of each comparison
        // are looked up in the same language.
        SetInterfaceLanguage(c.language);
        const Removal::TDeleteTexts texts = DeleteTexts(c.furniture);
        EXPECT_EQ(texts.Question, Txt(c.question));
        EXPECT_EQ(texts.NotDeleted, Txt(c.notDeleted));
        ASSERT_TRUE(texts.PlanSummary);
    }
}

TEST(DeleteTexts, PlanSummaryCountsEachKindAndLeavesRefusedFilesOut)
{
    SetInterfaceLanguage(1033);
    Removal::TDeletionPlan plan;
    plan.Scripts = {
        { TPlannedScript::TAction::Rewrite, "a.uni", {}, false, {}, {}, {} },
        { TPlannedScript::TAction::Rewrite, "b.uni", {}, false, {}, {}, {} },
        { TPlannedScript::TAction::Delete, "c.uni", {}, false, {}, {}, {} },
        { TPlannedScript::TAction::Delete, "d.uni", {}, true, {}, {}, {} },
    };
    plan.Files = {
        { TPlannedAssetKind::Texture, "t1.jpg", {}, false },
        { TPlannedAssetKind::Texture, "t2.jpg", {}, false },
        { TPlannedAssetKind::Texture, "t3.jpg", {}, false },
        { TPlannedAssetKind::Texture, "t4.jpg", {}, true },
        { TPlannedAssetKind::Preview, "p.jpg", {}, false },
        { TPlannedAssetKind::Surface, "s1.srf", {}, false },
        { TPlannedAssetKind::Surface, "s2.srf", {}, false },
    };
    // Without the refused d.uni and t4.jpg there remain two rewritten scripts, one deleted script,
    // three textures, one preview and two surfaces, in the order of the arguments.
    EXPECT_EQ(PlanSummary(plan), DeletionSummary({ 2, 1, 3, 1, 2 }));

    // A run that stops after the scan deletes nothing past it.
    plan.StopsAfterScan = true;
    // Only the script counts survive; the files are still in the plan but count as 0.
    EXPECT_EQ(PlanSummary(plan), DeletionSummary({ 2, 1, 0, 0, 0 }));
}
