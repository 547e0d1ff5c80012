// SPDX-License-Identifier: MIT
// Choosing the prefix at start through the real windows: two prefixes in a fake home hold
// the planner, the chooser lists both, and the main window shows the chosen one's items.

#include "apptestsupport.h"

#include "fakehome.h"
#include "prefixselection.h"
#include "qtext.h"
#include "startprefix.h"
#include "texts.h"
#include "textutil.h"
#include "tmeldungsfenster.h"
#include "tprefixchooser.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The result is in code-unit order, not in the order of the window's own lists, so compare it only
// with lines that went through Sorted.
QStringList FurnitureCaptions(const SampleHost::TSampleHost& host)
{
    QStringList captions;
    for (const SampleHost::TSampleItem& item : host.Items)
        if (item.Kind == SampleHost::TItemKind::Furniture)
            captions << Platform::ToQString(item.DisplayText);
    std::sort(captions.begin(), captions.end());
    return captions;
}

// Takes a copy, so the caller's list keeps its order. Code-unit order puts "anrichte" behind
// "Tisch", while the main window lists it first; with both sides sorted alike, only the contents
// count.
QStringList Sorted(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each test starts with a fresh home holding two prefixes with the planner and one without, and
// with the selection already made from it. The tests then hand that selection to
// StartPrefix::Choose or its choices to a chooser of their own.
class PrefixChooserTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The captions compared below are English, so locale and interface language are both set
        // before any dialog is built. This also undoes the language that the caption test leaves
        // behind.
        AppTest::UseLocale("en_US.UTF-8");
        Texts::SetInterfaceLanguage(1033);
        first = SampleHost::WriteSampleHost(home.Root() / ".wine");
        SampleHost::TSampleOptions options;
        // The second host gets more items than the default one, so its furniture list tells the
        // two prefixes apart.
        options.ScaleFurniture = 3;
        options.ScaleGadgets = 2;
        options.ScaleFiles = 12;
        options.ScaleFolders = 2;
        second = SampleHost::WriteSampleHost(home.Root() / ".local/share/bottles/bottles/planner", options);
        // The chooser shows the name from this file, "Planner Bottle", and not the folder's name
        // "planner".
        home.Write(".local/share/bottles/bottles/planner/bottle.yml", "Name: Planner Bottle\n");
        // Has no planner, so it must not turn up among the choices. The refusal test browses to it
        // later.
        home.Prefix(".local/share/wineprefixes/other", false);
        // Both the places and the discovery callback stay below the fake home, so prefixes of the
        // account running the tests cannot get into the list.
        selection = Discovery::SelectPrefix(std::nullopt, nullptr, Discovery::THome::Below(home.Root()),
            [this] { return Discovery::DiscoverPrefixes(Discovery::THome::Below(home.Root())); });
    }

    FakeHome::THome home;
    SampleHost::TSampleHost first;
    SampleHost::TSampleHost second;
    Discovery::TSelection selection;
    // Receiver for the modal handlers and the exit timer. A single-shot timer still pending when
    // the test object is destroyed is dropped with it.
    QObject context;
};

TEST_F(PrefixChooserTest, TheSecondPrefixChosenFillsTheListsWithItsItems)
{
    ASSERT_EQ(selection.Kind, Discovery::TSelectionKind::Choose);
    QStringList lines;
    // Registered before Choose, because Choose returns only after the dialog has been answered.
    TestSupport::WhenModalShown(context, [&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("PrefixList"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        // Row 0 is ~/.wine and row 1 the bottle, so pressing OK without this line would choose the
        // first prefix.
        list->setCurrentRow(1);
        TestSupport::ClickButton(dialog, "OKKnopf");
    });
    const auto start = StartPrefix::Choose(selection, home.Root());

    // Each line joins manager, name and path with em dashes, written as their UTF-8 bytes, and
    // shortens the home folder to "~".
    EXPECT_EQ(lines,
        QStringList({ QString::fromUtf8("Wine \xe2\x80\x94 .wine \xe2\x80\x94 ~/.wine"),
            QString::fromUtf8("Bottles \xe2\x80\x94 Planner Bottle \xe2\x80\x94 "
                              "~/.local/share/bottles/bottles/planner") }));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Prefix, second.Root);
    // The title will name it as its manager does.
    EXPECT_EQ(start->Name, "Planner Bottle");

    // The windows are made only now, for the chosen prefix, and stay in scope as long as MainForm
    // is used. StartUp fills the lists without the window being shown.
    TApplicationWindows windows { Platform::TWinePrefix(start->Prefix) };
    MainForm->StartUp();
    const auto* furniture = MainForm->findChild<QComboBox*>(QStringLiteral("FurnCombo"));
    ASSERT_NE(furniture, nullptr);
    EXPECT_EQ(Sorted(AppTest::Lines(*furniture)), FurnitureCaptions(second));
    // Guards the check above: if both hosts had the same captions, it would pass for the wrong
    // prefix too.
    EXPECT_NE(FurnitureCaptions(first), FurnitureCaptions(second));
}

TEST_F(PrefixChooserTest, KeyboardAloneChoosesAndEscapeCancels)
{
    TestSupport::WhenModalShown(context, [](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("PrefixList"));
        ASSERT_NE(list, nullptr);
        // The list must have the focus as soon as the dialog opens; otherwise a user would need
        // Tab or the mouse first.
        EXPECT_TRUE(list->hasFocus());
        // One Down goes from the first line to the second, and Return on the list accepts it
        // without the OK button.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    const auto chosen = StartPrefix::Choose(selection, home.Root());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Prefix, second.Root);

    TestSupport::WhenModalShown(context, [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // Cancelling gives an empty result, not the first line. The selection is only read, so it
    // serves for both calls.
    EXPECT_FALSE(StartPrefix::Choose(selection, home.Root()));
}

// With both flags false, as for Cancel, the dialog closes without a choice and without a folder
// dialog.
struct ChooserEnterCase {
    const char* name;
    const char* button;
    bool chooses; // OK: the first line is chosen; otherwise the chooser gives nothing
    bool browses; // Browse...: the folder dialog opens (and is cancelled, then the chooser)
};

class PrefixChooserEnterTest : public PrefixChooserTest,
                               public testing::WithParamInterface<ChooserEnterCase> { };

// Enter once pressed OK whichever button had the focus.
TEST_P(PrefixChooserEnterTest, EnterPressesTheFocusedButton)
{
    const ChooserEnterCase& c = GetParam();
    bool browsed = false;
    QString browseStart;
    bool hiddenShown = false;
    bool focusShown = false;
    TestSupport::WhenModalShown(context, [&](QWidget& dialog) {
        auto* button = TestSupport::Child<QPushButton>(dialog, c.button);
        ASSERT_NE(button, nullptr);
        // With the Tab reason Qt also sets WA_KeyboardFocusChange on the window, as it does when a
        // user tabs to the button.
        button->setFocus(Qt::TabFocusReason);
        focusShown = dialog.testAttribute(Qt::WA_KeyboardFocusChange) && button->hasFocus();
        // Must be registered before Return is sent, since that key press is what opens the folder
        // dialog.
        if (c.browses)
            TestSupport::WhenModalShown(context, [&](QWidget& folders) {
                browsed = true;
                // For any other kind of dialog browseStart stays empty, and the check at the end
                // fails.
                if (auto* files = qobject_cast<QFileDialog*>(&folders)) {
                    browseStart = files->directory().absolutePath();
                    hiddenShown = (files->filter() & QDir::Hidden) != 0;
                }
                // The first Escape closes the folder dialog, the second the chooser beneath it. So
                // the Browse case opens the folders but ends without a choice: browses is true,
                // chooses false.
                QTest::keyClick(&folders, Qt::Key_Escape);
                QTest::keyClick(&dialog, Qt::Key_Escape);
            });
        // Sent to the window and not to the button, so that the key takes the usual way through
        // the focus. Sent straight to the button, it would not show whether the dialog gives Enter
        // to OK instead.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    });
    const auto start = StartPrefix::Choose(selection, home.Root());
    EXPECT_TRUE(focusShown);
    EXPECT_EQ(start.has_value(), c.chooses);
    if (start) {
        // No line was selected here, so OK takes the one that is current when the dialog opens.
        EXPECT_EQ(start->Prefix, first.Root);
    }
    EXPECT_EQ(browsed, c.browses);
    if (c.browses) {
        // The first candidate is ~/.wine: Browse... starts in the folder holding it, with the
        // dot folders in view.
        EXPECT_EQ(browseStart, QString::fromStdString(home.Root().string()));
        EXPECT_TRUE(hiddenShown);
    }
}

// The name field becomes the end of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, PrefixChooserEnterTest,
    testing::Values(ChooserEnterCase { "OK", "OKKnopf", true, false },
        ChooserEnterCase { "Cancel", "AbbruchKnopf", false, false },
        ChooserEnterCase { "Browse", "DurchsuchenKnopf", false, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefixChooserTest, CaptionsFollowTheInterfaceLanguage)
{
    struct TCase {
        std::uint16_t Language;
        const char* Question;
        const char* Browse;
        const char* Cancel;
    };
    const TCase cases[] = {
        { 1031, "Ostrel ist in mehreren Wine-Umgebungen installiert. Welche soll Zorvik verwenden?",
            "&Durchsuchen\xe2\x80\xa6", "Abbrechen" },
        { 1033, "Ostrel is installed in several Wine prefixes. Which one should Zorvik use?",
            "&Browse\xe2\x80\xa6", "Cancel" },
    };
    for (const TCase& c : cases) {
        // Set before the chooser is built; each case builds a new one and reads its captions
        // without showing it.
        Texts::SetInterfaceLanguage(c.Language);
        const TPrefixChooser chooser(selection.Choices, home.Root());
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Zorvik"));
        EXPECT_EQ(
            chooser.findChild<QLabel*>(QStringLiteral("FrageLabel"))->text(), QString::fromUtf8(c.Question));
        // The "&" marks the shortcut letter and is part of the text, so it must be in the expected
        // caption as well.
        EXPECT_EQ(chooser.findChild<QPushButton*>(QStringLiteral("DurchsuchenKnopf"))->text(),
            QString::fromUtf8(c.Browse));
        EXPECT_EQ(chooser.findChild<QPushButton*>(QStringLiteral("AbbruchKnopf"))->text(),
            QString::fromUtf8(c.Cancel));
        EXPECT_EQ(chooser.findChild<QPushButton*>(QStringLiteral("OKKnopf"))->text(), QStringLiteral("OK"));
    }
}

TEST_F(PrefixChooserTest, ABrowsedFolderWithoutThePlannerIsRefusedAndTheChooserStays)
{
    TPrefixChooser chooser(selection.Choices, home.Root());
    chooser.show();
    // Called directly in place of a folder picked in the dialog. The chooser is shown but not run
    // modally, so no handler is needed.
    chooser.BrowsedTo(home.Root() / ".local/share/wineprefixes/other");
    const auto* error = chooser.findChild<QLabel*>(QStringLiteral("FehlerLabel"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(chooser.Chosen());
    EXPECT_EQ(error->text(),
        QStringLiteral("No Ostrel installation found. Searched in: ~/.local/share/wineprefixes/other"));

    // The same chooser must still accept a good folder after a refusal; this one closes it without
    // OK being pressed.
    chooser.BrowsedTo(first.Root);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.Chosen(), first.Root);
}

TEST_F(PrefixChooserTest, WithoutAnInstallationTheMessageSaysWhereItLooked)
{
    struct TCase {
        const char* Locale;
        std::uint16_t Language;
        const char* Line;
    };
    const TCase cases[] = {
        { "de_DE.UTF-8", 1031,
            "Gesucht in: Wine, winetricks, Bottles, Lutris, Heroic, PlayOnLinux, Steam, CrossOver" },
        { "en_US.UTF-8", 1033,
            "Searched in: Wine, winetricks, Bottles, Lutris, Heroic, PlayOnLinux, Steam, CrossOver" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Locale);
        FakeHome::THome empty;
        empty.Prefix(".wine", false);
        const Discovery::THome places = Discovery::THome::Below(empty.Root());
        const auto none = Discovery::SelectPrefix(
            std::nullopt, nullptr, places, [&] { return Discovery::DiscoverPrefixes(places); });
        ASSERT_EQ(none.Kind, Discovery::TSelectionKind::NoneFound);
        // No handler is registered, as no chooser may open here. The result is not empty: it falls
        // back to ~/.wine, and the main window is left to report that nothing was found.
        const auto start = StartPrefix::Choose(none, empty.Root());
        ASSERT_TRUE(start);
        EXPECT_EQ(start->Prefix, empty.Root() / ".wine");

        // The locale decides the language of the message, so it is set before the windows are
        // built.
        AppTest::UseLocale(c.Locale);
        TApplicationWindows windows { Platform::TWinePrefix(start->Prefix) };
        // Handed over before StartUp; these are the places that the expected line names.
        MainForm->SetSearchedPlaces(start->SearchedPlaces);
        MainForm->StartUp();
        QStringList texts;
        TestSupport::WhenModalShown(context, [&](QWidget& dialog) {
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            TestSupport::ClickButton(dialog, "OKKnopf");
        });
        // If the message never appears or does not end the program, the loop stops after 20
        // seconds with 99 and the test fails instead of hanging.
        QTimer::singleShot(20000, &context, [] { QCoreApplication::exit(99); });
        MainForm->show();
        // Closing the message with OK must end the event loop by itself, with code 0.
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.Line))) << texts.join('|').toStdString();
    }
}

} // namespace
