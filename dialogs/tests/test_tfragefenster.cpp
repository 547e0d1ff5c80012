// SPDX-License-Identifier: MIT
#include "tfragefenster.h"

#include "modaldriver.h"
#include "qtgeometry.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

using Dialogs::TFragefenster;
using TestSupport::Child;
using TestSupport::PressKey;
using TestSupport::WhenModalShown;

namespace {

// Each constant is one bit of the button mask that Execute takes, so they combine with |. The
// codes Execute returns are a different numbering: 0 for "Ja", 1 for "Nein", 2 for "Abbruch",
// Escape and the close box.
constexpr uint8_t kJa = 1, kNein = 2, kAbbruch = 4;

// CP1252 bytes, where 0xf6 is "ö". The literal is split after the first one because a hex escape
// takes every hex digit that follows: unsplit, the "b" of "bel" would become part of the number.
const std::string kAskDelete = "Wollen Sie dieses M\xf6"
                               "bel wirklich l\xf6schen?";
const std::vector<std::string> kYesNo { "&Ja", "&Nein" };

// Every test gets a freshly built dialog, so whatever carries over from one Execute to the next is
// only seen when a single test shows the dialog twice.
class TFragefensterTest : public ::testing::Test {
protected:
    // 9 points give a pitch of 18, on which the expected heights below rest: line i lies at i * 18
    // and the buttons 40 below the last line.
    void SetUp() override { dialog.SetFontPointSize(9); }

    // Width that label1 takes for a one-line regular text in the dialog's font.
    int LabelWidth(const std::string& text)
    {
        // Measuring with a real label in the dialog's font keeps the expected widths free of
        // numbers that depend on the installed font.
        QLabel probe;
        probe.setFont(dialog.font());
        probe.setTextFormat(Qt::PlainText);
        probe.setText(QString::fromLatin1(text.c_str()));
        probe.adjustSize();
        return probe.width();
    }

    // A text whose label is exactly width pixels wide, if one of this simple shape exists.
    std::optional<std::string> TextOfWidth(int width)
    {
        // Tries up to 80 * 40 mixes of a wide and a narrow letter and takes the first that fits.
        // Whether any fits depends on the font, so callers must handle nullopt.
        for (int wide = 0; wide < 80; ++wide)
            for (int narrow = 0; narrow < 40; ++narrow) {
                const std::string text = std::string(wide, 'x') + std::string(narrow, 'i');
                if (LabelWidth(text) == width)
                    return text;
            }
        return std::nullopt;
    }

    TFragefenster dialog;
};

// The state before the first showing: positions here are the designed ones with a pitch of 24,
// which Execute later replaces by the pitch taken from the font.
TEST_F(TFragefensterTest, DesignedFormAndComponents)
{
    EXPECT_EQ(dialog.objectName(), "Fragefenster");
    EXPECT_EQ(dialog.windowTitle(), "Fragefenster");
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags
        & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed frame
    EXPECT_EQ(dialog.size(), QSize(440, 310));

    // A second dialog that SetUp has not touched shows the initial font. At 96 pixels per inch 8
    // points are 10.67 pixels, rounded to 11, and the 9 points of the fixture's dialog are exactly
    // 12.
    TFragefenster designed;
    EXPECT_EQ(designed.FontPointSize(), 8);
    EXPECT_EQ(designed.font().pixelSize(), 11);
    // QFontInfo tells the font really used, not the one asked for, so this fails where the family
    // is not installed.
    EXPECT_EQ(QFontInfo(designed.font()).family(), "Liberation Sans");
    EXPECT_EQ(dialog.FontPointSize(), 9);
    EXPECT_EQ(dialog.font().pixelSize(), 12);

    for (int i = 1; i <= 10; ++i) {
        auto* label = designed.findChild<QLabel*>(QStringLiteral("label%1").arg(i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->pos(), QPoint(80, i * 24)) << i;
        // A single space, not an empty string, marks a line without text.
        EXPECT_EQ(label->text(), " ");
    }
    for (const char* name : { "FehlerBild", "InfoBild", "FrageBild" }) {
        auto* picture = Child<QLabel>(designed, name);
        // All three pictures lie on the same spot, so a showing must make at most one of them
        // visible.
        EXPECT_EQ(picture->geometry(), QRect(16, 24, 48, 48)) << name;
        EXPECT_FALSE(picture->pixmap().isNull()) << name;
    }
    auto* ja = Child<QPushButton>(designed, "JaKnopf");
    auto* nein = Child<QPushButton>(designed, "NeinKnopf");
    auto* abbruch = Child<QPushButton>(designed, "AbbruchKnopf");
    auto* check = Child<QCheckBox>(designed, "NichtNochMalCB");
    EXPECT_EQ(ja->geometry(), QRect(40, 168, 89, 25));
    EXPECT_EQ(nein->geometry(), QRect(152, 168, 89, 25));
    EXPECT_EQ(abbruch->geometry(), QRect(264, 168, 89, 25));
    EXPECT_EQ(check->geometry(), QRect(16, 284, 409, 17));
    // Tab order: "Ja", "Nein", check box, "Abbruch".
    EXPECT_EQ(ja->nextInFocusChain(), nein);
    EXPECT_EQ(nein->nextInFocusChain(), check);
    EXPECT_EQ(check->nextInFocusChain(), abbruch);
}

// The common case in full: one line, two buttons, no check box, with an owner. The other tests
// each vary one part of it.
TEST_F(TFragefensterTest, DeleteConfirmationLayout)
{
    QWidget owner;
    owner.setGeometry(100, 80, 600, 450);
    // The action has to be queued before Execute is called, since Execute returns only when the
    // dialog has been closed, and it is the action that closes it.
    WhenModalShown(dialog, [&](QWidget& d) {
        auto* ja = Child<QPushButton>(d, "JaKnopf");
        auto* nein = Child<QPushButton>(d, "NeinKnopf");
        auto* label1 = Child<QLabel>(d, "label1");
        EXPECT_EQ(d.windowTitle(), "Zorvik");
        EXPECT_EQ(label1->text(), QString::fromUtf8("Wollen Sie dieses Möbel wirklich löschen?"));
        EXPECT_EQ(label1->pos(), QPoint(80, 18));
        EXPECT_TRUE(ja->isVisible());
        EXPECT_TRUE(nein->isVisible());
        EXPECT_FALSE(Child<QPushButton>(d, "AbbruchKnopf")->isVisible());
        EXPECT_FALSE(Child<QCheckBox>(d, "NichtNochMalCB")->isVisible());
        EXPECT_EQ(ja->text(), "&Ja");
        EXPECT_EQ(nein->text(), "&Nein");
        // 18 for the single line plus 40.
        EXPECT_EQ(ja->y(), 58);
        EXPECT_EQ(nein->y(), 58);
        // QRect::right() is the last column inside the rectangle, x + width - 1, so one more has
        // to come off to get the true gap of 23 pixels.
        EXPECT_EQ(nein->x() - ja->geometry().right() - 1, 23);
        // The width is the wider of text and button row, plus 112. Two buttons need 89 + 23 + 89 =
        // 201. The height is 18 + 40 + 40 = 98.
        EXPECT_EQ(d.size(), QSize(std::max(label1->width(), 201) + 112, 98));
        auto* frage = Child<QLabel>(d, "FrageBild");
        EXPECT_TRUE(frage->isVisible());
        // With a single line the picture stays at 16 although the pitch is 18; with several lines
        // it moves to the pitch.
        EXPECT_EQ(frage->pos(), QPoint(16, 16));
        EXPECT_FALSE(Child<QLabel>(d, "InfoBild")->isVisible());
        EXPECT_FALSE(Child<QLabel>(d, "FehlerBild")->isVisible());
        // The 1 after the owner in the Execute call picks the button that starts with the focus,
        // by position: 0 "Ja", 1 "Nein", 2 "Abbruch".
        EXPECT_EQ(QApplication::focusWidget(), nein);
        PressKey(d, Qt::Key_Escape);
    });
    // Escape gives 2 although "Abbruch" is not among the buttons shown.
    EXPECT_EQ(dialog.Execute("Zorvik", kAskDelete, 2, &owner, 1, kJa | kNein, &kYesNo, false), 2);
}

// One way to answer the question. The keys are pressed in order, and the last one must close the
// dialog.
struct AnswerCase {
    const char* name;
    std::vector<Qt::Key> keys; // empty: the close box
    uint8_t expected;
};

class TFragefensterAnswerTest : public TFragefensterTest,
                                public ::testing::WithParamInterface<AnswerCase> { };

// All cases start with the focus on "Nein", so a result of 0 proves that Tab really moved it to
// "Ja".
TEST_P(TFragefensterAnswerTest, DeleteConfirmationAnswers)
{
    const AnswerCase& c = GetParam();
    WhenModalShown(dialog, [&](QWidget& d) {
        if (c.keys.empty())
            d.close();
        for (Qt::Key key : c.keys)
            PressKey(d, key);
    });
    EXPECT_EQ(dialog.Execute("Zorvik", kAskDelete, 2, nullptr, 1, kJa | kNein, &kYesNo, false), c.expected);
}

// Tab from "Nein" passes the hidden check box and "Abbruch" and comes round to "Ja".
INSTANTIATE_TEST_SUITE_P(Keys, TFragefensterAnswerTest,
    ::testing::Values(AnswerCase { "EnterPressesFocusedNein", { Qt::Key_Return }, 1 },
        AnswerCase { "KeypadEnterPressesFocusedNein", { Qt::Key_Enter }, 1 },
        AnswerCase { "SpacePressesFocusedNein", { Qt::Key_Space }, 1 },
        AnswerCase { "EnterAfterTabPressesJa", { Qt::Key_Tab, Qt::Key_Return }, 0 },
        AnswerCase { "EscapeCancels", { Qt::Key_Escape }, 2 },
        AnswerCase { "EscapeAfterTabCancels", { Qt::Key_Tab, Qt::Key_Escape }, 2 },
        AnswerCase { "CloseBoxCancels", {}, 2 }),
    [](const auto& info) { return info.param.name; });

// Regression: QDialog remembers the first auto-default button that had the focus as its
// default and pressed it on Enter from the check box; Enter presses only a focused button.
TEST_F(TFragefensterTest, EnterOnTheCheckboxPressesNoButton)
{
    // All three buttons and the check box are shown here, so Tab from "Nein" stops at the check
    // box instead of passing over it.
    WhenModalShown(dialog, [&](QWidget& d) {
        PressKey(d, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Child<QCheckBox>(d, "NichtNochMalCB"));
        PressKey(d, Qt::Key_Return);
        PressKey(d, Qt::Key_Enter);
        // Neither Enter key may have closed the dialog, though "Nein" had the focus just before.
        EXPECT_TRUE(d.isVisible());
        PressKey(d, Qt::Key_Space); // ticks the box, closes nothing
        EXPECT_TRUE(Child<QCheckBox>(d, "NichtNochMalCB")->isChecked());
        EXPECT_TRUE(d.isVisible());
        PressKey(d, Qt::Key_Tab);
        PressKey(d, Qt::Key_Return); // "Abbruch" now has the focus
    });
    EXPECT_EQ(dialog.Execute("Q", "Frage", 2, nullptr, 1, kJa | kNein | kAbbruch, nullptr, true), 2);
}

TEST_F(TFragefensterTest, ButtonClicksGiveTheirCodes)
{
    // The focus starts on "Ja" in each round, so the codes 1 and 2 can only come from the click
    // and not from the focused button.
    for (const auto& [name, expected] :
        { std::pair { "JaKnopf", 0 }, { "NeinKnopf", 1 }, { "AbbruchKnopf", 2 } }) {
        // The init-capture copies name into the action, because a lambda could not capture a
        // structured binding before C++20.
        WhenModalShown(dialog,
            [&, name = name](QWidget& d) { QTest::mouseClick(Child<QPushButton>(d, name), Qt::LeftButton); });
        EXPECT_EQ(
            dialog.Execute("Q", "Frage", 2, nullptr, 0, kJa | kNein | kAbbruch, nullptr, false), expected)
            << name;
    }
}

// "|" separates the lines. Only a lower-case "<b>" at the very start of a line is taken as a mark
// and removed; "<B>" and a "<b>" further on stay in the text as they are.
TEST_F(TFragefensterTest, BoldPrefixOnlyAtTheStartAndNotCarriedOver)
{
    WhenModalShown(dialog, [&](QWidget& d) {
        auto* label1 = Child<QLabel>(d, "label1");
        auto* label2 = Child<QLabel>(d, "label2");
        EXPECT_EQ(label1->text(), "Fettdruck");
        EXPECT_TRUE(label1->font().bold());
        EXPECT_EQ(label2->text(), "Fettdruck");
        EXPECT_FALSE(label2->font().bold());
        EXPECT_GT(label1->width(), label2->width()); // widths are measured in the line's own style
        EXPECT_EQ(label1->font().pixelSize(), 12); // the weight is the label's only own font setting
        EXPECT_EQ(Child<QLabel>(d, "label3")->text(), "<B>Gross");
        EXPECT_EQ(Child<QLabel>(d, "label4")->text(), "a<b>b");
        EXPECT_FALSE(Child<QLabel>(d, "label3")->font().bold());
        EXPECT_EQ(Child<QLabel>(d, "FrageBild")->y(), 18); // several lines: the picture at the pitch
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Q", "<b>Fettdruck|Fettdruck|<B>Gross|a<b>b", 2, nullptr, 1, kJa | kNein, nullptr, false);

    // The second showing uses the same label for a plain line, so a bold weight that was not reset
    // would be seen here.
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_FALSE(Child<QLabel>(d, "label1")->font().bold());
        EXPECT_EQ(Child<QLabel>(d, "label2")->text(), " "); // left over from the first question: blank
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Q", "Fettdruck", 2, nullptr, 1, kJa | kNein, nullptr, false);
}

// A screen reader meets the text's lines and the buttons shown, no blank labels.
TEST_F(TFragefensterTest, AccessibilitySeesOnlyTheTextsLines)
{
    // The two-line text comes first on purpose: the one-line text after it shows that the second
    // label has gone from the accessible tree again.
    for (const auto& [text, expected] :
        { std::pair { "Erste Zeile|Zweite", QStringList { "Erste Zeile", "Zweite" } },
            std::pair { "Eine", QStringList { "Eine" } } }) {
        WhenModalShown(dialog, [&, expected = expected](QWidget& d) {
            QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&d);
            // ASSERT_NE returns from the lambda only, not from the test.
            ASSERT_NE(form, nullptr);
            QStringList lines;
            QStringList buttons;
            for (int i = 0; i < form->childCount(); ++i) {
                QAccessibleInterface* child = form->child(i);
                // Hidden widgets remain children of the form and are reported as invisible, so
                // unused labels and "Abbruch" have to be filtered out by state.
                if (!child || child->state().invisible)
                    continue;
                // Labels with a pixmap report the role of a graphic, which keeps the question
                // picture out of this list.
                if (child->role() == QAccessible::StaticText)
                    lines << child->text(QAccessible::Name);
                if (child->role() == QAccessible::PushButton)
                    buttons << child->text(QAccessible::Name);
            }
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(buttons, (QStringList { "Ja", "Nein" }));
            PressKey(d, Qt::Key_Escape);
        });
        dialog.Execute("Q", text, 2, nullptr, 1, kJa | kNein, nullptr, false);
    }
}

// Twelve parts go in; those after the tenth are dropped and add nothing to the height.
TEST_F(TFragefensterTest, ElevenLinesShowTen)
{
    WhenModalShown(dialog, [&](QWidget& d) {
        for (int i = 1; i <= 10; ++i) {
            // The temporary byte array lives until the end of the full expression, so the pointer
            // stays valid during the call.
            auto* label = Child<QLabel>(d, QStringLiteral("label%1").arg(i).toLatin1().constData());
            EXPECT_EQ(label->text(), QString::number(i));
            EXPECT_EQ(label->y(), i * 18);
        }
        // The row lies at 10 * 18 + 40 = 220 and the form is 260 high, the same as for a text of
        // exactly ten lines.
        EXPECT_EQ(Child<QPushButton>(d, "NeinKnopf")->y(), 10 * 18 + 40);
        EXPECT_EQ(d.height(), 10 * 18 + 80);
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Q", "1|2|3|4|5|6|7|8|9|10|11|12", 0, nullptr, 1, kJa | kNein, nullptr, false);
}

// A button mask with the lefts it must lead to. clientWidth has to equal the larger of textWidth
// and the button row, plus 112, for example 288 + 112 = 400.
struct PlacementCase {
    const char* name;
    uint8_t buttons;
    int textWidth;
    int clientWidth;
    int ja, nein, abbruch; // expected left, or -1 for hidden
};

class TFragefensterButtonTest : public TFragefensterTest,
                                public ::testing::WithParamInterface<PlacementCase> { };

TEST_P(TFragefensterButtonTest, ButtonLefts)
{
    const PlacementCase& c = GetParam();
    // The lefts depend on the exact width of the text. Where the font offers no text of that
    // width, the case is skipped and not failed.
    const auto text = TextOfWidth(c.textWidth);
    if (!text)
        GTEST_SKIP() << "no probe text of width " << c.textWidth << " in this font";
    WhenModalShown(dialog, [&](QWidget& d) {
        // Checked first and fatally, because the expected lefts mean nothing at another width.
        ASSERT_EQ(d.width(), c.clientWidth);
        const std::pair<const char*, int> expected[]
            = { { "JaKnopf", c.ja }, { "NeinKnopf", c.nein }, { "AbbruchKnopf", c.abbruch } };
        for (const auto& [name, left] : expected) {
            auto* button = Child<QPushButton>(d, name);
            EXPECT_EQ(button->isVisible(), left >= 0) << name;
            if (left >= 0) {
                EXPECT_EQ(button->x(), left) << name;
            }
        }
        PressKey(d, Qt::Key_Escape);
    });
    // Escape gives 2 for every mask in the table, whether or not "Abbruch" is shown.
    EXPECT_EQ(dialog.Execute("Q", *text, 2, nullptr, 1, c.buttons, nullptr, false), 2);
}

// Two buttons start at (400 - 201) / 2 = 99.5, cut to 99, and the second follows 89 + 23 = 112
// further on, at 211. Three are set out from the middle one: 172 - 112 = 60 and 172 + 112 = 284.
INSTANTIATE_TEST_SUITE_P(Buttons, TFragefensterButtonTest,
    // A text 288 wide makes W = 400: one button truncates 155.5 to 155. Three buttons need at
    // least 313; a text 320 wide makes W = 432, and the middle one rounds 171.5 to the even 172.
    ::testing::Values(PlacementCase { "JaAloneTruncates", kJa, 288, 400, 155, -1, -1 },
        PlacementCase { "AbbruchAlone", kAbbruch, 288, 400, -1, -1, 155 },
        PlacementCase { "MiddleOfThreeRoundsToEven", kJa | kNein | kAbbruch, 320, 432, 60, 172, 284 },
        PlacementCase { "JaNein", kJa | kNein, 288, 400, 99, 211, -1 },
        PlacementCase { "NeinTakesTheLeftPlaceBeforeAbbruch", kNein | kAbbruch, 288, 400, -1, 99, 211 }),
    [](const auto& info) { return info.param.name; });

// The other side of the width rule: the text is narrower than the row, so 3 * 89 + 2 * 23 = 313
// decides and the form is 425 wide. The middle button then lies at (425 - 89) / 2 = 168 with
// nothing to round.
TEST_F(TFragefensterTest, ThreeButtonsWidenAShortText)
{
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_EQ(d.width(), 313 + 112);
        EXPECT_EQ(Child<QPushButton>(d, "NeinKnopf")->x(), 168);
        EXPECT_EQ(Child<QPushButton>(d, "JaKnopf")->x(), 168 - 23 - 89);
        EXPECT_EQ(Child<QPushButton>(d, "AbbruchKnopf")->x(), 168 + 23 + 89);
        // Position 2 has the focus, so the Return below presses "Abbruch".
        EXPECT_EQ(QApplication::focusWidget(), Child<QPushButton>(d, "AbbruchKnopf"));
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute("Q", "Kurz", 1, nullptr, 2, kJa | kNein | kAbbruch, nullptr, false), 2);
}

// With an empty mask there is no button left to press, yet the dialog must still be closable from
// the keyboard and by its close box.
TEST_F(TFragefensterTest, WithoutButtonsEscapeAndCloseBoxGive2)
{
    for (const bool closeBox : { false, true }) {
        WhenModalShown(dialog, [&](QWidget& d) {
            for (const char* name : { "JaKnopf", "NeinKnopf", "AbbruchKnopf" })
                EXPECT_FALSE(Child<QPushButton>(d, name)->isVisible()) << name;
            // Without buttons there is no minimum row width, so the text alone sets the width.
            EXPECT_EQ(d.width(), Child<QLabel>(d, "label1")->width() + 112);
            if (closeBox)
                d.close();
            else
                PressKey(d, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.Execute("Q", "Nichts zu tun", 0, nullptr, 1, 0, nullptr, false), 2) << closeBox;
    }
}

// The captions go by position: 0 to 2 are the buttons, 3 is the check box, and more are ignored. A
// position that the list does not reach gets its standard caption.
TEST_F(TFragefensterTest, ButtonTextsApplyByPositionAndAreResetNextTime)
{
    // Only two captions are given, and the mask leaves "Ja" out. The first one still belongs to
    // "Ja" and does not move on to the first visible button.
    const std::vector<std::string> two { "&Yes", "&No" };
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_EQ(Child<QPushButton>(d, "JaKnopf")->text(), "&Yes"); // hidden, renamed all the same
        EXPECT_EQ(Child<QPushButton>(d, "NeinKnopf")->text(), "&No");
        EXPECT_EQ(Child<QPushButton>(d, "AbbruchKnopf")->text(), "Abbruch");
        EXPECT_EQ(Child<QCheckBox>(d, "NichtNochMalCB")->text(),
            QString::fromUtf8("Diese Frage beim nächsten Mal nicht wieder stellen."));
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Q", "Frage", 2, nullptr, 1, kNein | kAbbruch, &two, false);

    const std::vector<std::string> five { "a", "b", "c", "Nie wieder fragen", "ignored" };
    WhenModalShown(dialog, [&](QWidget& d) {
        auto* check = Child<QCheckBox>(d, "NichtNochMalCB");
        EXPECT_EQ(Child<QPushButton>(d, "AbbruchKnopf")->text(), "c");
        EXPECT_EQ(check->text(), "Nie wieder fragen");
        EXPECT_TRUE(check->isVisible());
        EXPECT_FALSE(check->isChecked());
        // The check box makes the form 20 higher, 60 below the row's top instead of 40: 18 + 40 +
        // 60 = 118. It lies 26 above the lower edge, at 92.
        EXPECT_EQ(d.height(), 18 + 40 + 60);
        EXPECT_EQ(check->geometry(), QRect(16, d.height() - 26, 409, 17));
        // Ticked so that the next showing has something to clear.
        check->setChecked(true);
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Q", "Frage", 2, nullptr, 1, kJa | kNein | kAbbruch, &five, true);

    // A null caption list must bring back the standard captions, not keep those of the showing
    // before.
    WhenModalShown(dialog, [&](QWidget& d) {
        EXPECT_EQ(Child<QPushButton>(d, "JaKnopf")->text(), "Ja");
        EXPECT_EQ(Child<QPushButton>(d, "NeinKnopf")->text(), "Nein");
        EXPECT_EQ(Child<QPushButton>(d, "AbbruchKnopf")->text(), "Abbruch");
        EXPECT_FALSE(Child<QCheckBox>(d, "NichtNochMalCB")->isChecked()); // cleared before each showing
        PressKey(d, Qt::Key_Escape);
    });
    dialog.Execute("Q", "Frage", 2, nullptr, 1, kJa | kNein | kAbbruch, nullptr, true);
}

// A second Execute during a showing answers 2 at once and changes nothing; otherwise it would
// replace the question the user is just reading.
TEST_F(TFragefensterTest, ReentrantExecuteReturns2AndLeavesTheQuestionAlone)
{
    WhenModalShown(dialog, [&](QWidget& d) {
        const QRect before = d.geometry();
        // Title, number of lines, picture, buttons and check box all differ from the open
        // question, so a layout step that ran by mistake would show in one of the checks below.
        EXPECT_EQ(dialog.Execute("Zweite", "Andere|Frage", 1, nullptr, 0, kJa, nullptr, true), 2);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.windowTitle(), "Erste");
        EXPECT_EQ(d.geometry(), before);
        EXPECT_EQ(Child<QLabel>(d, "label1")->text(), "Frage");
        EXPECT_TRUE(Child<QLabel>(d, "FrageBild")->isVisible());
        QTest::mouseClick(Child<QPushButton>(d, "NeinKnopf"), Qt::LeftButton);
    });
    // The outer call still returns 1 from the click on "Nein"; the 2 of the inner call has not
    // replaced it.
    EXPECT_EQ(dialog.Execute("Erste", "Frage", 2, nullptr, 1, kJa | kNein, nullptr, false), 1);
}

// The rectangles are functions because the size of the screen and that of the framed dialog are
// known only while the test runs.
struct WindowCase {
    const char* name;
    std::function<QRect(QSize screen)> owner; // null: no owner
    int textRepeat;
    std::function<QPoint(QSize dialog, QSize screen)> expected;
};

class TFragefensterWindowTest : public TFragefensterTest,
                                public ::testing::WithParamInterface<WindowCase> { };

// Positions are those of the outer frame, measured with the frame's size.
TEST_P(TFragefensterWindowTest, PlacedOverTheOwnerWithinThePrimaryScreen)
{
    const WindowCase& c = GetParam();
    // The whole screen counts, not the area that a task bar leaves free.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QWidget owner;
    // An empty std::function tests false. The owner is then left alone, and Execute gets a null
    // pointer further down.
    if (c.owner)
        owner.setGeometry(c.owner(screen));
    WhenModalShown(dialog, [&](QWidget& d) {
        // The frame's size is read inside the action, since it is known only once the window is
        // shown.
        const QPoint expected = c.expected(d.frameGeometry().size(), screen);
        const QPoint actual = d.frameGeometry().topLeft();
        // Qt's offscreen platform pulls a window whose left edge lies off the screen back by
        // its frame margin, as a window manager might; the position asked for is exact.
        const int slack = expected.x() < 0 ? d.geometry().x() - d.frameGeometry().x() : 0;
        // For an expected x of 0 or more the slack is 0, so this demands the exact position.
        EXPECT_LE(std::abs(actual.x() - expected.x()), slack) << actual.x() << " " << expected.x();
        EXPECT_EQ(actual.y(), expected.y());
        PressKey(d, Qt::Key_Escape);
    });
    // 80 repeats of 17 characters make one unbroken line of 1360, as the text has no "|".
    std::string text;
    for (int i = 0; i < c.textRepeat; ++i)
        text += "Sehr lange Zeile ";
    dialog.Execute("Q", text, 2, c.owner ? &owner : nullptr, 1, kJa | kNein, nullptr, false);
}

// The clamped cases put the owner's centre off the screen: at (-300, -250), and 100 beyond the
// right and lower edges. In the case wider than the screen the right edge wins over the left one,
// so x becomes negative.
INSTANTIATE_TEST_SUITE_P(Owners, TFragefensterWindowTest,
    ::testing::Values(WindowCase { "CentredOverOwner", [](QSize) { return QRect(40, 30, 700, 501); }, 1,
                          [](QSize d, QSize) {
                              // Half of an odd difference goes to the even neighbour: 7 gives 3.5
                              // and so 4, where plain integer division would give 3.
                              return QPoint(40 + Dialogs::HalfRoundedToEven(700 - d.width()),
                                  30 + Dialogs::HalfRoundedToEven(501 - d.height()));
                          } },
        WindowCase { "ClampedAtTopLeft", [](QSize) { return QRect(-400, -300, 200, 100); }, 1,
            [](QSize, QSize) { return QPoint(0, 0); } },
        WindowCase { "ClampedAtBottomRight",
            [](QSize s) { return QRect(s.width() - 100, s.height() - 50, 400, 300); }, 1,
            [](QSize d, QSize s) { return QPoint(s.width() - d.width(), s.height() - d.height()); } },
        WindowCase { "WiderThanTheScreenEndsNegative", [](QSize) { return QRect(0, 0, 400, 300); }, 80,
            [](QSize d, QSize s) {
                // Makes sure that the text really is too wide for this screen. ASSERT_GT cannot be
                // used, since it returns without a value and this lambda has to return a point.
                EXPECT_GT(d.width(), s.width());
                return QPoint(s.width() - d.width(), Dialogs::HalfRoundedToEven(300 - d.height()));
            } },
        WindowCase { "NoOwnerCentresOnTheScreen", nullptr, 1,
            [](QSize d, QSize s) {
                // Without an owner the halves are cut, not rounded to even.
                return QPoint((s.width() - d.width()) / 2, (s.height() - d.height()) / 2);
            } }),
    [](const auto& info) { return info.param.name; });

} // namespace
