// SPDX-License-Identifier: MIT
// The guard that keeps input away during short work: nothing is disabled, input is dropped,
// and only work that outlasts its time disables the window visibly.

#include "tinputguard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(InputGuardTest, DropsInputWithoutDisablingUntilTheWorkOutlastsItsTime)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    window.show();
    other.show();
    {
        TInputGuard guard(window, 60 * 1000);
        guard.Tick();
        EXPECT_TRUE(window.isEnabled());
        EXPECT_FALSE(guard.ShownBusy());
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTest::keyClicks(otherEdit, QStringLiteral("ab"));
        EXPECT_EQ(edit->text(), QString()); // the guarded window takes nothing
        EXPECT_EQ(otherEdit->text(), QStringLiteral("ab")); // other windows go on
    }
    QTest::keyClicks(edit, QStringLiteral("c"));
    EXPECT_EQ(edit->text(), QStringLiteral("c"));
    {
        TInputGuard guard(window, 0);
        EXPECT_TRUE(window.isEnabled());
        guard.Tick();
        EXPECT_TRUE(guard.ShownBusy());
        EXPECT_FALSE(window.isEnabled());
    }
    EXPECT_TRUE(window.isEnabled());
}

} // namespace
