// SPDX-License-Identifier: MIT
#include "tmeldungsfenster.h"

#include "modaldriver.h"
#include "qtgeometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using Dialogs::TMeldungsfenster;
using TestSupport::Child;
using TestSupport::PressKey;
using TestSupport::WhenModalShown;

namespace {

const std::string kNoInstallation = "Keine Ostrel-Installation gefunden.";

// A new dialog for every test. At its 8 points the pitch is 16, so the expected heights differ
// from those of the question dialog's tests.
class TMeldungsfensterTest : public ::testing::Test {
protected:
    TMeldungsfenster dialog; // keeps the 8 points it starts with, as when no installation was found
};

// The state before the first showing, with the designed pitch of 24.
TEST_F(TMeldungsfensterTest, DesignedFormAndComponents)
{
    EXPECT_EQ(dialog.objectName(), "Meldungsfenster");
    EXPECT_EQ(dialog.windowTitle(), "Meldungsfenster");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), QSize(440, 310));
    EXPECT_EQ(dialog.FontPointSize(), 8);
    EXPECT_EQ(Child<QPushButton>(dialog, "OKKnopf")->geometry(), QRect(128, 136, 81, 25));
    EXPECT_EQ(Child<QCheckBox>(dialog, "NichtNochMalCB")->geometry(), QRect(16, 284, 409, 17));
    // findChild compares names with their case, and two of the pictures are spelt differently here
    // than in the question dialog.
    for (const char* name : { "fehlerbild", "InfoBild", "Fragebild" })
        EXPECT_EQ(Child<QLabel>(dialog, name)->geometry(), QRect(16, 24, 48, 48)) << name;
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(Child<QLabel>(dialog, QStringLiteral("label%1").arg(i).toLatin1().constData())->pos(),
            QPoint(80, i * 24));
}

// The common case in full: one line, the error picture for kind 1, one button, no check box, and a
// position over the owner.
TEST_F(TMeldungsfensterTest, NoInstallationMessageAtPitch16)
{
    QWidget owner;
    owner.setGeometry(50, 40, 640, 480);
    WhenModalShown(dialog, [&](QWidget& d) {
        auto* label1 = Child<QLabel>(d, "label1");
        auto* ok = Child<QPushButton>(d, "OKKnopf");
        EXPECT_EQ(d.windowTitle(), "Zorvik");
        EXPECT_EQ(label1->text(), "Keine Ostrel-Installation gefunden.");
        EXPECT_EQ(label1->pos(), QPoint(80, 16));
        EXPECT_EQ(ok->text(), "&OK");
        // One line at pitch 16 puts the button at 56 and makes the form 56 + 40 = 96 high.
        EXPECT_EQ(ok->y(), 16 + 40);
        EXPECT_EQ(d.width(), label1->width() + 112);
        // The button is 81 wide and centred, with an odd remainder rounded to the even half.
        EXPECT_EQ(ok->x(), Dialogs::HalfRoundedToEven(d.width() - 81));
        EXPECT_EQ(d.height(), 16 + 40 + 40);
        auto* fehler = Child<QLabel>(d, "fehlerbild");
        EXPECT_TRUE(fehler->isVisible());
        EXPECT_EQ(fehler->pos(), QPoint(16, 16));
        EXPECT_FALSE(Child<QLabel>(d, "InfoBild")->isVisible());
        EXPECT_FALSE(Child<QLabel>(d, "Fragebild")->isVisible());
        EXPECT_FALSE(Child<QCheckBox>(d, "NichtNochMalCB")->isVisible());
        // It is the outer frame that is centred over the owner, not the client area, so the
        // frame's size goes into the sums.
        const QRect frame = d.frameGeometry();
        EXPECT_EQ(frame.x(), 50 + Dialogs::HalfRoundedToEven(640 - frame.width()));
        EXPECT_EQ(frame.y(), 40 + Dialogs::HalfRoundedToEven(480 - frame.height()));
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute("Zorvik", kNoInstallation, 1, &owner, nullptr, false), 0);
}

// One way to close the message. clickOK comes first; with neither a click nor keys the close box
// is used.
struct CloseCase {
    const char* name;
    std::vector<Qt::Key> keys; // empty: the close box
    bool clickOK;
};

class TMeldungsfensterCloseTest : public TMeldungsfensterTest,
                                  public ::testing::WithParamInterface<CloseCase> { };

// There is only one answer, so each way gives 0. Unlike the question dialog, Enter closes this one
// even while the check box has the focus.
TEST_P(TMeldungsfensterCloseTest, EveryWayOfClosingGives0)
{
    const CloseCase& c = GetParam();
    WhenModalShown(dialog, [&](QWidget& d) {
        // The tick must not affect the result, so it is set in every case.
        Child<QCheckBox>(d, "NichtNochMalCB")->setChecked(true);
        if (c.clickOK)
            QTest::mouseClick(Child<QPushButton>(d, "OKKnopf"), Qt::LeftButton);
        else if (c.keys.empty())
            d.close();
        for (Qt::Key key : c.keys)
            PressKey(d, key);
    });
    EXPECT_EQ(dialog.Execute("Zorvik", "Text", 0, nullptr, nullptr, true), 0);
}

// Tab moves the focus to the check box; Enter and Escape close from there as well.
INSTANTIATE_TEST_SUITE_P(Ways, TMeldungsfensterCloseTest,
    ::testing::Values(CloseCase { "Click", {}, true }, CloseCase { "Enter", { Qt::Key_Return }, false },
        CloseCase { "KeypadEnter", { Qt::Key_Enter }, false },
        CloseCase { "Escape", { Qt::Key_Escape }, false }, CloseCase { "Space", { Qt::Key_Space }, false },
        CloseCase { "EnterOnCheckbox", { Qt::Key_Tab, Qt::Key_Return }, false },
        CloseCase { "EscapeOnCheckbox", { Qt::Key_Tab, Qt::Key_Escape }, false },
        CloseCase { "CloseBox", {}, false }),
    [](const auto& info) { return info.param.name; });

// The four parts are "<b>Zeile", an empty one, "drei" and an empty one. This dialog does not read
// the bold mark and shows it as text.
TEST_F(TMeldungsfensterTest, LinesBlanksAndTheUninterpretedPrefix)
{
    // Raises the pitch from 16 to 18.
    dialog.SetFontPointSize(9);
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_EQ(Child<QLabel>(d, "label1")->text(), "<b>Zeile");
        EXPECT_FALSE(Child<QLabel>(d, "label1")->font().bold());
        // An empty line between others becomes a space, while an empty last line, as in label4,
        // stays an empty string.
        EXPECT_EQ(Child<QLabel>(d, "label2")->text(), " ");
        EXPECT_EQ(Child<QLabel>(d, "label3")->text(), "drei");
        EXPECT_EQ(Child<QLabel>(d, "label4")->text(), "");
        EXPECT_EQ(Child<QLabel>(d, "label4")->y(), 4 * 18);
        // The empty last line counts in full: 4 * 18 + 40 = 112.
        EXPECT_EQ(Child<QPushButton>(d, "OKKnopf")->y(), 4 * 18 + 40);
        for (const char* name : { "fehlerbild", "InfoBild", "Fragebild" })
            EXPECT_FALSE(Child<QLabel>(d, name)->isVisible()) << name; // IconKind 3: none
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Zorvik", "<b>Zeile||drei|", 3, nullptr, nullptr, false);
}

// Both limits of the line count: more than ten lines are cut to ten, and an empty text still takes
// up one line.
TEST_F(TMeldungsfensterTest, ElevenLinesShowTenAndEmptyTextIsOneLine)
{
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_EQ(Child<QLabel>(d, "label10")->text(), "10");
        // 10 * 16 + 40 = 200; the eleventh line adds nothing.
        EXPECT_EQ(Child<QPushButton>(d, "OKKnopf")->y(), 10 * 16 + 40);
        EXPECT_EQ(Child<QLabel>(d, "InfoBild")->y(), 16); // several lines: the picture at the pitch
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Zorvik", "1|2|3|4|5|6|7|8|9|10|11", 0, nullptr, nullptr, false);

    WhenModalShown(dialog, [&](QWidget& d) {
        auto* label1 = Child<QLabel>(d, "label1");
        // The empty text is its own last line and so stays an empty string, whereas label2 held
        // "2" before and is reset to a space.
        EXPECT_EQ(label1->text(), "");
        EXPECT_EQ(Child<QLabel>(d, "label2")->text(), " "); // blanked again
        EXPECT_EQ(d.width(), label1->width() + 112);
        // The same 96 as for any other single line.
        EXPECT_EQ(d.height(), 16 + 40 + 40);
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Zorvik", "", 0, nullptr, nullptr, false);
}

// The captions go by position: 0 is the button, 1 the check box, and more are ignored.
TEST_F(TMeldungsfensterTest, ButtonTextsAndCheckbox)
{
    // Only the button's caption is given, so the check box must get its standard text.
    const std::vector<std::string> one { "&Weiter" };
    WhenModalShown(dialog, [&](QWidget& d) {
        auto* check = Child<QCheckBox>(d, "NichtNochMalCB");
        EXPECT_EQ(Child<QPushButton>(d, "OKKnopf")->text(), "&Weiter");
        EXPECT_EQ(check->text(), QString::fromUtf8("Diese Meldung beim nächsten Mal nicht wieder anzeigen."));
        EXPECT_TRUE(check->isVisible());
        EXPECT_FALSE(check->isChecked());
        // The check box adds 20 to the height: 16 + 40 + 60 = 116, which puts it at 90.
        EXPECT_EQ(d.height(), 16 + 40 + 60);
        EXPECT_EQ(check->geometry(), QRect(16, d.height() - 26, 409, 17));
        // Left ticked so that the second showing proves it is cleared.
        check->setChecked(true);
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Zorvik", "Text", 0, nullptr, &one, true);

    const std::vector<std::string> three { "A", "Nie wieder", "ignored" };
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_EQ(Child<QCheckBox>(d, "NichtNochMalCB")->text(), "Nie wieder");
        EXPECT_FALSE(Child<QCheckBox>(d, "NichtNochMalCB")->isChecked());
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Zorvik", "Text", 0, nullptr, &three, true);
}

// The inner and the outer call both give 0, so the result cannot tell them apart; only the
// unchanged window shows that the inner call did nothing.
TEST_F(TMeldungsfensterTest, ReentrantExecuteReturns0AndLeavesTheMessageAlone)
{
    WhenModalShown(dialog, [&](QWidget& d) {
        // Asks for the check box, which the open message does not show, so its staying hidden is
        // proof as well.
        EXPECT_EQ(dialog.Execute("Zweite", "Andere", 2, nullptr, nullptr, true), 0);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.windowTitle(), "Erste");
        EXPECT_EQ(Child<QLabel>(d, "label1")->text(), "Meldung");
        EXPECT_FALSE(Child<QCheckBox>(d, "NichtNochMalCB")->isVisible());
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute("Erste", "Meldung", 1, nullptr, nullptr, false), 0);
}

// When the message cannot fit, its right edge is kept on the screen and the left one runs off it.
TEST_F(TMeldungsfensterTest, WiderThanTheScreenEndsAtTheRightEdge)
{
    std::string text;
    // One line of 80 * 17 = 1360 characters, without a "|" that would break it.
    for (int i = 0; i < 80; ++i)
        text += "Sehr lange Zeile ";
    QWidget owner;
    owner.setGeometry(0, 0, 400, 300);
    WhenModalShown(dialog, [&](QWidget& d) {
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        const QRect frame = d.frameGeometry();
        // The check below makes sense only if the window really is wider than the screen, so a
        // screen wide enough ends the action here.
        ASSERT_GT(frame.width(), screenWidth);
        // The offscreen platform pulls an off-screen left edge back by the frame margin.
        EXPECT_LE(std::abs(frame.x() - (screenWidth - frame.width())), d.geometry().x() - frame.x());
        PressKey(d, Qt::Key_Return);
    });
    dialog.Execute("Zorvik", text, 1, &owner, nullptr, false);
}

} // namespace
