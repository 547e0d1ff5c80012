// SPDX-License-Identifier: MIT
// Start-up over a generated installation: both lists sorted with their first item selected
// and previewed, user selection and the "serv" search, the no-installation course.

#include "apptestsupport.h"

#include "plannerkeys.h"
#include "registry.h"
#include "textutil.h"
#include "tmoebelitem.h"

#include "tframedimage.h"
#include "tpicture.h"

#include <QComboBox>
#include <QTest>

#include <filesystem>
#include <fstream>

using AppTest::Lines;
using AppTest::TAppFixture;
namespace fs = std::filesystem;

namespace {

// Compares each channel by itself, the limit included: with the default of 16, red 200 matches 216
// but not 217. Alpha is ignored.
bool Near(const QColor& a, const QColor& b, int tolerance = 16)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The middle of the picture's top left quarter shows its solid colour; the view draws
// the picture at its natural size from its top left corner.
void ExpectViewShows(QWidget& view, const fs::path& pictureFile)
{
    const QImage picture(QString::fromStdString(pictureFile.string()));
    ASSERT_FALSE(picture.isNull()) << pictureFile;
    // For a picture of 100 x 80 this is the point 25, 20. The same point serves for the view,
    // since picture and view share their top left corner and scale.
    const QPoint probe(picture.width() / 4, picture.height() / 4);
    // Renders the widget itself, so windows lying over it do not matter.
    const QImage shown = view.grab().toImage();
    EXPECT_TRUE(Near(shown.pixelColor(probe), picture.pixelColor(probe)))
        << pictureFile << ": view " << shown.pixelColor(probe).name().toStdString() << ", file "
        << picture.pixelColor(probe).name().toStdString();
}

// Checks the picture held and the pixels painted, since a view could drop its picture and still
// show the old one. The tolerance is 2 instead of 16, so that only the background colour passes.
void ExpectViewEmpty(Components::TFramedImage& view)
{
    EXPECT_TRUE(view.Picture().Empty());
    const QImage shown = view.grab().toImage();
    EXPECT_TRUE(Near(shown.pixelColor(50, 37), view.Color(), 2))
        << shown.pixelColor(50, 37).name().toStdString();
}

// Returns a reference, so a missing item needs an object that outlives the call: the failure is
// recorded and the test goes on with an empty item instead of a null pointer.
const Catalogue::TMoebelItem& SelectedItem(const QComboBox& combo)
{
    const Catalogue::TMoebelItem* item = MainForm->ItemAt(combo, combo.currentIndex());
    EXPECT_NE(item, nullptr);
    static const Catalogue::TMoebelItem none("", "");
    return item ? *item : none;
}

// Selects a line the way a user does: the key moves the selection and raises the change.
void UserSelects(QComboBox& combo, int index)
{
    // The index must be a line of the list: Down on the last line moves nothing, and the loop
    // would not end. Every key press is a change of its own, so going from 0 to 3 also selects 1
    // and 2.
    while (combo.currentIndex() < index)
        QTest::keyClick(&combo, Qt::Key_Down);
    while (combo.currentIndex() > index)
        QTest::keyClick(&combo, Qt::Key_Up);
}

class StartUpTest : public TAppFixture { };

TEST_F(StartUpTest, BothListsAreSortedWithTheirFirstItemSelectedAndPreviewed)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    auto* furniture = Child<QComboBox>("FurnCombo");
    auto* gadgets = Child<QComboBox>("GadgetCombo");

    // The order ignores case: by character codes "anrichte" would come last, after "Tisch".
    EXPECT_EQ(Lines(*furniture),
        QStringList({ "anrichte", "Bank Öko", "Bett 140 € ß", "Couchtisch \"Glas\"", "Sessel Ä", "Stühle",
            "Tisch" }));
    EXPECT_EQ(Lines(*gadgets), QStringList({ "Kinderstühle", "Lampe", "Uhr \\ Wand", "Vase Übergröße" }));
    EXPECT_EQ(MainForm->FurnitureCount(), 7);
    EXPECT_EQ(MainForm->GadgetCount(), 4);
    EXPECT_EQ(furniture->currentIndex(), 0);
    EXPECT_EQ(gadgets->currentIndex(), 0);
    EXPECT_TRUE(MainForm->isEnabled());

    const auto& anrichte = SampleHost::FindItem(host, "Anrichte05");
    EXPECT_EQ(SelectedItem(*furniture).ValueName(), "Anrichte05");
    // The item keeps the Windows path, while the picture check below reads the same file through
    // its host path.
    EXPECT_EQ(SelectedItem(*furniture).PreviewFile(),
        "C:\\Programme\\Plansmith\\Agency\\BMP\\__FDlg_Anrichte05.bmp");
    ExpectViewShows(*Child<QWidget>("MoebelImage"), anrichte.PreviewFile);

    // Names from the registry are in code page 1252, where "ü" is the single byte 0xFC and not the
    // two bytes of UTF-8, so the literal has to be converted before it is compared.
    const auto& stuehle = SampleHost::FindItem(host, Platform::Utf8ToCp1252("Stühle03"));
    EXPECT_EQ(SelectedItem(*gadgets).BlockName(), Platform::Utf8ToCp1252("Stühle03"));
    ExpectViewShows(*Child<QWidget>("GadgetImage"), stuehle.PreviewFile);
}

TEST_F(StartUpTest, UserSelectionShowsThatItemsPreviewAndServItemsAreSearchedWithoutTheirPrefixFirst)
{
    Start();
    // A picture for the name without "serv" wins over the item's own preview.
    const fs::path bankPicture = host.AgencyDir / "JPG" / "Reserve" / "__fdlg_Bank.bmp";
    // The file name is what matters: block servBank without "serv" is Bank, which makes
    // __fdlg_Bank.bmp. It is in place before the line is selected.
    fs::copy_file(SampleHost::FindItem(host, "Uhr").PreviewFile, bankPicture);
    MainForm->show();
    auto* furniture = Child<QComboBox>("FurnCombo");
    auto* view = Child<Components::TFramedImage>("MoebelImage");

    UserSelects(*furniture, 3); // Couchtisch "Glas"
    EXPECT_EQ(SelectedItem(*furniture).ValueName(), "Couchtisch");
    ExpectViewShows(*view, SampleHost::FindItem(host, "Couchtisch").PreviewFile);

    UserSelects(*furniture, 1); // Bank Öko, block servBank
    EXPECT_EQ(SelectedItem(*furniture).PreviewFile(),
        "C:\\Programme\\Plansmith\\Agency\\JPG\\Reserve\\__fdlg_Bank.bmp");
    ExpectViewShows(*view, bankPicture);

    // The serv rule runs at every selection, whatever the item found before.
    fs::remove(bankPicture);
    UserSelects(*furniture, 2);
    UserSelects(*furniture, 1);
    // With the other picture gone, the search falls back to the full block name and finds the
    // item's own preview.
    EXPECT_EQ(SelectedItem(*furniture).PreviewFile(),
        "C:\\Programme\\Plansmith\\Agency\\BMP\\Vorschau\\__FDlg_servBank.bmp");
    ExpectViewShows(*view, SampleHost::FindItem(host, "servBank").PreviewFile);

    // Programmatic selection raises no change: the view stays.
    furniture->setCurrentIndex(6);
    ExpectViewShows(*view, SampleHost::FindItem(host, "servBank").PreviewFile);
    EXPECT_TRUE(MainForm->isEnabled());
}

TEST_F(StartUpTest, APreviewThatCannotBeLoadedEmptiesTheView)
{
    Start();
    MainForm->show();
    auto* furniture = Child<QComboBox>("FurnCombo");
    auto* view = Child<Components::TFramedImage>("MoebelImage");
    // The file stays in place but is no image, so the search succeeds and only the loading fails.
    // The stream is a temporary, closed at the end of the statement, so the text is written before
    // the line is selected.
    std::ofstream(SampleHost::FindItem(host, "Bett").PreviewFile, std::ios::binary | std::ios::trunc)
        << "kein Bild";

    UserSelects(*furniture, 2); // Bett 140 € ß
    // The path is kept although the picture could not be loaded; only the view is emptied.
    EXPECT_FALSE(SelectedItem(*furniture).PreviewFile().empty());
    ExpectViewEmpty(*view);
    EXPECT_TRUE(MainForm->isEnabled());

    // A failed load must not stick: the next good preview shows again.
    UserSelects(*furniture, 0);
    ExpectViewShows(*view, SampleHost::FindItem(host, "Anrichte05").PreviewFile);
}

TEST_F(StartUpTest, AReloadThatLeavesTheListEmptyEmptiesTheView)
{
    Start();
    MainForm->show();
    auto* view = Child<Components::TFramedImage>("GadgetImage");
    // Without a picture to begin with, the empty view at the end would prove nothing.
    ASSERT_FALSE(view->Picture().Empty());
    {
        // The block ends the registry object's life before the list is loaded again.
        Platform::TRegistry registry(MainForm->Prefix());
        ASSERT_TRUE(registry.OpenKey(Host::kGadgetsKey));
        // All names are gathered first, so deleting does not disturb the enumeration.
        std::vector<std::string> names;
        registry.GetValueNames(names);
        for (const auto& name : names)
            registry.DeleteValue(name);
    }
    // Returns the number of lines loaded. Nobody selects a line here, so the reload itself has to
    // empty the view.
    EXPECT_EQ(MainForm->LoadGadgetList(), 0);
    EXPECT_EQ(Child<QComboBox>("GadgetCombo")->count(), 0);
    ExpectViewEmpty(*view);
}

TEST_F(StartUpTest, WithoutAnInstallationTheMessageIsShownAndTheProgramEnds)
{
    SampleHost::TSampleOptions options;
    // The host is written without the planner, and the English locale fits the message expected
    // below.
    options.WithInstallation = false;
    Start("en_US.UTF-8", options);
    const TStartUpMessage shown = ShowUntilMessageClosed();
    EXPECT_EQ(shown.Title, QStringLiteral("Zorvik"));
    EXPECT_TRUE(shown.Labels.contains(QStringLiteral("No Ostrel installation found.")))
        << shown.Labels.join('|').toStdString();
}

} // namespace
