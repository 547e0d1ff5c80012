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

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

QStringList FurnitureCaptions(const SampleHost::TSampleHost& host)
{
    QStringList captions;
    for (const SampleHost::TSampleItem& item : host.Items)
        if (item.Kind == SampleHost::TItemKind::Furniture)
            captions << Platform::ToQString(item.DisplayText);
    std::sort(captions.begin(), captions.end());
    return captions;
}

QStringList Sorted(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

class PrefixChooserTest : public testing::Test {
protected:
    void SetUp() override
    {
        AppTest::UseLocale("en_US.UTF-8");
        Texts::SetInterfaceLanguage(1033);
        first = SampleHost::WriteSampleHost(home.Root() / ".wine");
        SampleHost::TSampleOptions options;
        options.ScaleFurniture = 3;
        options.ScaleGadgets = 2;
        options.ScaleFiles = 12;
        options.ScaleFolders = 2;
        second = SampleHost::WriteSampleHost(home.Root() / ".local/share/bottles/bottles/planner", options);
        home.Write(".local/share/bottles/bottles/planner/bottle.yml", "Name: Planner Bottle\n");
        home.Prefix(".local/share/wineprefixes/other", false);
        selection = Discovery::SelectPrefix(std::nullopt, nullptr, Discovery::THome::Below(home.Root()),
            [this] { return Discovery::DiscoverPrefixes(Discovery::THome::Below(home.Root())); });
    }

    FakeHome::THome home;
    SampleHost::TSampleHost first;
    SampleHost::TSampleHost second;
    Discovery::TSelection selection;
    QObject context;
};

TEST_F(PrefixChooserTest, TheSecondPrefixChosenFillsTheListsWithItsItems)
{
    ASSERT_EQ(selection.Kind, Discovery::TSelectionKind::Choose);
    QStringList lines;
    TestSupport::WhenModalShown(context, [&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("PrefixList"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        list->setCurrentRow(1);
        TestSupport::ClickButton(dialog, "OKKnopf");
    });
    const auto start = StartPrefix::Choose(selection, home.Root());

    EXPECT_EQ(lines,
        QStringList({ QString::fromUtf8("Wine \xe2\x80\x94 .wine \xe2\x80\x94 ~/.wine"),
            QString::fromUtf8("Bottles \xe2\x80\x94 Planner Bottle \xe2\x80\x94 "
                              "~/.local/share/bottles/bottles/planner") }));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Prefix, second.Root);

    TApplicationWindows windows { Platform::TWinePrefix(start->Prefix) };
    MainForm->StartUp();
    const auto* furniture = MainForm->findChild<QComboBox*>(QStringLiteral("FurnCombo"));
    ASSERT_NE(furniture, nullptr);
    EXPECT_EQ(Sorted(AppTest::Lines(*furniture)), FurnitureCaptions(second));
    EXPECT_NE(FurnitureCaptions(first), FurnitureCaptions(second));
}

TEST_F(PrefixChooserTest, KeyboardAloneChoosesAndEscapeCancels)
{
    TestSupport::WhenModalShown(context, [](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("PrefixList"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    const auto chosen = StartPrefix::Choose(selection, home.Root());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Prefix, second.Root);

    TestSupport::WhenModalShown(context, [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_FALSE(StartPrefix::Choose(selection, home.Root()));
}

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
        Texts::SetInterfaceLanguage(c.Language);
        const TPrefixChooser chooser(selection.Choices, home.Root());
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Zorvik"));
        EXPECT_EQ(
            chooser.findChild<QLabel*>(QStringLiteral("FrageLabel"))->text(), QString::fromUtf8(c.Question));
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
    chooser.BrowsedTo(home.Root() / ".local/share/wineprefixes/other");
    const auto* error = chooser.findChild<QLabel*>(QStringLiteral("FehlerLabel"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(chooser.Chosen());
    EXPECT_EQ(error->text(),
        QStringLiteral("No Ostrel installation found. Searched in: ~/.local/share/wineprefixes/other"));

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
        const auto start = StartPrefix::Choose(none, empty.Root());
        ASSERT_TRUE(start);
        EXPECT_EQ(start->Prefix, empty.Root() / ".wine");

        AppTest::UseLocale(c.Locale);
        TApplicationWindows windows { Platform::TWinePrefix(start->Prefix) };
        MainForm->SearchedPlaces = start->SearchedPlaces;
        MainForm->StartUp();
        QStringList texts;
        TestSupport::WhenModalShown(context, [&](QWidget& dialog) {
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            TestSupport::ClickButton(dialog, "OKKnopf");
        });
        QTimer::singleShot(20000, &context, [] { QCoreApplication::exit(99); });
        MainForm->show();
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.Line))) << texts.join('|').toStdString();
    }
}

} // namespace
