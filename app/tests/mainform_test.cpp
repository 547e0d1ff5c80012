// SPDX-License-Identifier: MIT
// The main window's fixed form: controls, places, captions in both languages, the status
// panel and the status hold.

#include "apptestsupport.h"

#include "fileerror.h"
#include "guardedcall.h"
#include "qtext.h"
#include "texts.h"
#include "textutil.h"
#include "tickcounter.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>

#include <ctime>

using AppTest::TAppFixture;

namespace {

// Reads the literal as UTF-8, which the expected captions with umlauts in this file need. The
// status texts with single-byte escapes such as \xf6 are not UTF-8 and go through
// Platform::ToQString instead.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class MainFormTest : public TAppFixture { };

// The next control that the Tab key reaches.
QWidget* NextTabStop(QWidget* widget)
{
    // The focus chain is a ring that also holds labels and containers, so the walk skips whatever
    // lacks the TabFocus bit and ends when it comes back to the start. Only the policy is looked
    // at, not visibility: controls on the tab page that is not current count as stops too. With no
    // other stop the result is null.
    for (QWidget* next = widget->nextInFocusChain(); next != widget; next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    return nullptr;
}

TEST_F(MainFormTest, ControlsHaveTheirDesignedNamesParentsAndPlaces)
{
    Start();
    struct Case {
        const char* name;
        const char* parent;
        QRect place;
    };
    // Each place is x, y, width, height relative to the parent in the same row. The three bands
    // fill the form exactly: 24 + 371 = 395, where Panel3 begins, and 395 + 38 = 433, the form's
    // height. StatusPanel's place here is the one before ShowStatusPanel moves it; it would reach
    // x = 569, past the form's width of 492.
    const Case cases[] = {
        { "Image1", "MainForm", { 584, 0, 49, 41 } },
        { "Panel1", "MainForm", { 0, 0, 492, 24 } },
        { "Panel2", "MainForm", { 0, 24, 492, 371 } },
        { "PageControl1", "Panel2", { 16, 16, 460, 339 } },
        { "FurnCombo", "MoebelSheet", { 24, 28, 249, 23 } },
        { "DelMoebelKnopf", "MoebelSheet", { 288, 26, 145, 25 } },
        { "MoebelImage", "MoebelSheet", { 24, 71, 220, 220 } },
        { "GadgetCombo", "GadgetSheet", { 24, 28, 249, 23 } },
        { "DelGadgetKnopf", "GadgetSheet", { 288, 26, 145, 25 } },
        { "GadgetImage", "GadgetSheet", { 24, 71, 220, 220 } },
        { "StatusPanel", "MainForm", { 312, 248, 257, 97 } },
        { "StatusLabel", "StatusPanel", { 24, 50, 210, 15 } },
        { "Panel3", "MainForm", { 0, 395, 492, 38 } },
        { "OKKnopf", "Panel3", { 344, 1, 131, 25 } },
        { "RestoreKnopf", "Panel3", { 16, 1, 131, 25 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = Child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        // Stops the test here, since the next line dereferences the parent.
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(widget->geometry(), c.place);
    }
    EXPECT_EQ(Child<QLabel>("Label1")->pos(), QPoint(24, 24));
    EXPECT_TRUE(Child<QLabel>("Label1")->font().bold());
    // isVisibleTo tells whether the control would appear once the form is shown. isVisible is
    // false for every child of a hidden window and would prove nothing here.
    EXPECT_FALSE(Child<QLabel>("Image1")->isVisibleTo(MainForm));
    EXPECT_FALSE(Child<QWidget>("StatusPanel")->isVisibleTo(MainForm));
    EXPECT_NE(MainForm->findChild<QObject*>(QStringLiteral("WinXP1")), nullptr);

    EXPECT_EQ(MainForm->size(), QSize(492, 433));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(MainForm->minimumSize(), MainForm->maximumSize());
    EXPECT_FALSE(MainForm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(MainForm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(MainForm->pos(), QPoint(257, 170));
    EXPECT_EQ(MainForm->font().family(), QStringLiteral("Arial"));
    // pixelSize() gives -1 for a font sized in points, so this also holds the form to a size set
    // in pixels.
    EXPECT_EQ(MainForm->font().pixelSize(), 12);
    EXPECT_EQ(
        Child<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("MoebelSheet"));

    // The keyboard walks the controls page by page: each list, then its delete button, then
    // Restore and Close, left to right.
    QWidget* expectedOrder[]
        = { Child<QWidget>("FurnCombo"), Child<QWidget>("DelMoebelKnopf"), Child<QWidget>("GadgetCombo"),
              Child<QWidget>("DelGadgetKnopf"), Child<QWidget>("RestoreKnopf"), Child<QWidget>("OKKnopf") };
    // Six controls make five steps. The step after the last one, OKKnopf, is not checked, and the
    // index in a failure names the control the step starts from.
    for (std::size_t i = 0; i + 1 < std::size(expectedOrder); ++i)
        EXPECT_EQ(NextTabStop(expectedOrder[i]), expectedOrder[i + 1]) << i;
}

struct CaptionCase {
    const char* locale;
    const char* furnitureTab;
    const char* gadgetTab;
    const char* deleteFurniture;
    const char* deleteGadget;
    const char* close;
};

class CaptionTest : public TAppFixture, public testing::WithParamInterface<CaptionCase> { };

TEST_P(CaptionTest, ApplyLanguageSetsTheCaptionsOfTheInterfaceLanguage)
{
    const CaptionCase& c = GetParam();
    Start(c.locale);
    auto* tabs = Child<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs->tabText(0), U(c.furnitureTab));
    EXPECT_EQ(tabs->tabText(1), U(c.gadgetTab));
    EXPECT_EQ(Child<QPushButton>("DelMoebelKnopf")->text(), U(c.deleteFurniture));
    EXPECT_EQ(Child<QPushButton>("DelGadgetKnopf")->text(), U(c.deleteGadget));
    EXPECT_EQ(Child<QPushButton>("OKKnopf")->text(), U(c.close));
    EXPECT_EQ(Child<QLabel>("Label1")->text(), U("Status"));
    EXPECT_EQ(Child<QLabel>("StatusLabel")->text(), QString());
    EXPECT_EQ(MainForm->windowTitle(), U("Zorvik V1.00 Beta 1"));
}

// The language part of the locale decides, not the country: de_CH gets the same German texts as
// de_DE. A language without texts of its own, here French, gets the English ones.
INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionTest,
    testing::Values(CaptionCase { "de_DE.UTF-8", "Möbel", "Gegenstände", "Möbel löschen",
                        "Gegenstand löschen", "Schließen" },
        CaptionCase {
            "de_CH.UTF-8", "Möbel", "Gegenstände", "Möbel löschen", "Gegenstand löschen", "Schließen" },
        CaptionCase { "en_US.UTF-8", "Furnitures", "Gadgets", "Delete Furniture", "Delete Gadget", "Close" },
        CaptionCase {
            "fr_FR.UTF-8", "Furnitures", "Gadgets", "Delete Furniture", "Delete Gadget", "Close" }));

// The window stands behind the no-installation message, so it speaks the interface
// language already (it once kept its German design-time captions there).
TEST_F(MainFormTest, WithoutAnInstallationTheCaptionsAreThoseOfTheLanguage)
{
    SampleHost::TSampleOptions options;
    options.WithInstallation = false;
    Start("en_US.UTF-8", options);
    EXPECT_EQ(MainForm->windowTitle(), U("Zorvik V1.00 Beta 1"));
    EXPECT_EQ(Child<QTabWidget>("PageControl1")->tabText(0), U("Furnitures"));
    EXPECT_EQ(Child<QTabWidget>("PageControl1")->tabText(1), U("Gadgets"));
    EXPECT_EQ(Child<QPushButton>("DelMoebelKnopf")->text(), U("Delete Furniture"));
    EXPECT_EQ(Child<QPushButton>("OKKnopf")->text(), U("Close"));
    EXPECT_EQ(Child<QPushButton>("RestoreKnopf")->text(), U("Restore…"));
    EXPECT_EQ(Child<QLabel>("StatusLabel")->text(), QString());
    // Without an installation both lists stay empty instead of keeping placeholder rows.
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->count(), 0);
    EXPECT_EQ(Child<QComboBox>("GadgetCombo")->count(), 0);
    EXPECT_TRUE(MainForm->NoInstallation());
}

TEST_F(MainFormTest, StatusPanelIsPlacedByTheOuterSizeOfTheWindow)
{
    Start();
    MainForm->show();
    auto* panel = Child<QFrame>("StatusPanel");
    // The second round calls ShowStatusPanel while the panel is already visible; it must land on
    // the same spot and not drift.
    for (int round = 0; round < 2; ++round) {
        MainForm->ShowStatusPanel();
        const QRect outer = MainForm->frameGeometry();
        // Integer halves of what the outer size leaves over. For an outer size of 492 x 433,
        // without any frame, that is (492 - 257) / 2 = 117 and (433 - 97) / 2 = 168; a frame moves
        // the panel further right and down.
        EXPECT_EQ(panel->pos(), QPoint((outer.width() - 257) / 2, (outer.height() - 97) / 2)) << round;
        EXPECT_TRUE(panel->isVisible());
    }
    // A text wider than the label is cut off at its right edge: the label keeps its size.
    const char* wide = "Lauf mit einem Text, der weit \xfc"
                       "ber den rechten Rand des Labels hinausgeht";
    // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
    // and the "b" of the next word is one.
    MainForm->ShowStatus(wide);
    EXPECT_EQ(Child<QLabel>("StatusLabel")->geometry(), QRect(24, 50, 210, 15));
    MainForm->HideStatusPanel();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Child<QLabel>("StatusLabel")->text(), Platform::ToQString(wide)); // hiding keeps the text
}

TEST_F(MainFormTest, ShowStatusHoldsEveryTextHalfASecondWithoutSpinning)
{
    Start();
    EXPECT_EQ(TMainForm::kDefaultStatusHoldMs, 500u);
    // Set explicitly, so that the bounds below rest on 500 ms whatever hold the form had after
    // Start.
    MainForm->SetStatusHold(TMainForm::kDefaultStatusHoldMs);
    MainForm->show();
    auto* label = Child<QLabel>("StatusLabel");
    bool timerRan = false;
    // A zero timer fires only when an event loop runs. The test runs none itself, so the flag
    // shows that ShowStatus did.
    QTimer::singleShot(0, MainForm, [&timerRan] { timerRan = true; });

    const std::clock_t cpuStart = std::clock();
    // The empty text in the middle must be held as long as the others.
    for (const char* text : { "Suche Uni-Datei ...", "", "L\xf6sche Uni-Datei ..." }) {
        SCOPED_TRACE(text);
        const std::uint32_t start = Platform::GetTickCount();
        QElapsedTimer wall;
        wall.start();
        MainForm->ShowStatus(text);
        EXPECT_EQ(label->text(), Platform::ToQString(text));
        EXPECT_GE(Platform::TicksBetween(start, Platform::GetTickCount()), 500u);
        EXPECT_GE(wall.elapsed(), 499); // the ticks are whole milliseconds
        EXPECT_LT(wall.elapsed(), 1500);
    }
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // The hold waits in an event loop: pending events run, and no core is kept busy.
    EXPECT_TRUE(timerRan);
    // std::clock counts processor time, not wall time. Three holds last at least 1.5 s, so a busy
    // wait would use about that much; the bound is half of it.
    EXPECT_LT(cpuSeconds, 0.75);
}

TEST_F(MainFormTest, CloseButtonClosesTheWindow)
{
    Start();
    MainForm->show();
    // click() runs directly connected handlers before it returns, so the window's state can be
    // checked at once.
    Child<QPushButton>("OKKnopf")->click();
    EXPECT_FALSE(MainForm->isVisible());
}

TEST(GuardedCall, AFailureInAHandlerReachesTheStandardErrorBox)
{
    QWidget owner;
    QObject context;
    QString shown;
    // Must be arranged before Run: a modal box blocks in its own event loop, and only this
    // callback closes it.
    TestSupport::WhenModalShown(context, [&shown](QWidget& box) {
        if (auto* message = qobject_cast<QMessageBox*>(&box))
            shown = message->text();
        // Any modal widget is closed, even one that is no QMessageBox. The test then fails on the
        // empty text instead of hanging.
        box.close();
    });
    // Run has to catch the exception itself; otherwise it would leave the test body and the checks
    // below would not be reached.
    Guarded::Run(&owner, [] {
        throw Platform::EFileError("C:\\Import\\Ostrel{M\xf6"
                                   "bel}.uni",
            "Permission denied");
    });
    // The braces in the file name must arrive unchanged and the \xf6 byte as "ö". Only parts of
    // the message are compared, so its other wording is free.
    EXPECT_TRUE(shown.contains(U("Ostrel{Möbel}.uni"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(U("Permission denied"))) << shown.toStdString();
}

} // namespace
