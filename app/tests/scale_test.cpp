// SPDX-License-Identifier: MIT
// The windows at twice the scale on a 1280 x 1024 screen (640 x 512 logical pixels): the
// main window, designed at 257, 170, would run past the right and bottom edges and hide
// Delete and Close; it is moved, not resized, so that all of it is on the screen. The
// dialogs over it stay on the screen too.

#include "apptestsupport.h"

#include "tprefixchooser.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <vector>

using AppTest::TAppFixture;

namespace {

class ScaleTest : public TAppFixture { };

TEST_F(ScaleTest, AtTwiceTheScaleTheWindowIsMovedOntoTheScreenWithItsDesignedSize)
{
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(640, 512));
    Start("de_DE.UTF-8");
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(MainForm->frameGeometry()); }, 2000))
        << MainForm->frameGeometry().x() << "," << MainForm->frameGeometry().y();
    EXPECT_EQ(MainForm->size(), QSize(492, 433));
    for (const char* name : { "DelMoebelKnopf", "OKKnopf", "RestoreKnopf" }) {
        auto* button = Child<QPushButton>(name);
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << name;
    }

    // The question over it stays on the screen as well.
    QRect question;
    TestSupport::WhenModalShown(context, [&](QWidget& dialog) {
        question = dialog.frameGeometry();
        TestSupport::ClickButton(dialog, "NeinKnopf");
    });
    Child<QPushButton>("DelMoebelKnopf")->click();
    EXPECT_TRUE(screen.contains(question));
}

TEST_F(ScaleTest, TheChooserIsOnTheScreenToo)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<Discovery::TCandidate> candidates(2);
    candidates[0].Name = "Planner";
    candidates[0].Path = "/home/user/.wine";
    candidates[1].Name = "Bottle";
    candidates[1].Path = "/home/user/.local/share/bottles/bottles/planner";
    TPrefixChooser chooser(candidates, "/home/user");
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(chooser.frameGeometry()); }, 2000))
        << chooser.frameGeometry().x() << "," << chooser.frameGeometry().width();
}

} // namespace
