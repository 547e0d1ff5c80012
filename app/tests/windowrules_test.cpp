// SPDX-License-Identifier: MIT
// The main window's conduct as a user meets it: the focus at start and after a run, Enter on
// the focused button, a run that neither a close request nor a second delete press can cut
// into, status texts drawn in their normal colours while the window takes no input, and the
// names a screen reader reads.

#include "apptestsupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

using AppTest::TAppFixture;
namespace fs = std::filesystem;

namespace {

class WindowRulesTest : public TAppFixture {
protected:
    void ShowActive()
    {
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }

    // Calls each at every turn of the event loop while the status panel is shown (each
    // status text is held a few milliseconds only).
    void DuringRun(std::function<void()> each)
    {
        auto* poll = new QTimer(&context);
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, poll, [this, each = std::move(each)] {
            if (Child<QFrame>("StatusPanel")->isVisible())
                each();
        });
        poll->start();
    }

    // The darkest pixel of the label as it is drawn now.
    static QColor DarkestPixel(QLabel& label)
    {
        const QImage image = label.grab().toImage();
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                    darkest = image.pixelColor(x, y);
        return darkest;
    }
};

TEST_F(WindowRulesTest, FocusStartsOnTheFurnitureListAndShows)
{
    Start("de_DE.UTF-8");
    ShowActive();
    EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>("FurnCombo"));
    // The style draws the focus ring only once the keyboard has moved the focus.
    QStyleOption option;
    option.initFrom(Child<QWidget>("FurnCombo"));
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
}

// Counts the changes of the enabled state of the window and its controls.
class TEnabledChanges final : public QObject {
public:
    explicit TEnabledChanges(QWidget& window)
        : window_(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TEnabledChanges() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::EnabledChange && widget
            && (widget == &window_ || window_.isAncestorOf(widget)))
            ++Count;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

// Each arrow key once disabled and enabled the whole window for the preview search: well
// over a hundred events a screen reader may speak. A short search keeps the input away
// without them.
TEST_F(WindowRulesTest, AnArrowKeyInAListChangesNoControlsEnabledState)
{
    Start("de_DE.UTF-8");
    ShowActive();
    auto* furniture = Child<QComboBox>("FurnCombo");
    ASSERT_EQ(QApplication::focusWidget(), furniture);
    for (int press = 0; press < 3; ++press) {
        const int before = furniture->currentIndex();
        TEnabledChanges changes(*MainForm);
        QTest::keyClick(MainForm->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(furniture->currentIndex(), before + 1);
        EXPECT_EQ(changes.Count, 0) << press;
        // The search ran: the view names the new line's item.
        EXPECT_EQ(Child<QWidget>("MoebelImage")->accessibleName(), furniture->currentText());
    }
}

struct EnterCase {
    const char* name;
    const char* button;
    Qt::Key key;
    bool asks; // a delete button: the question comes; the close button: the window closes
};

class WindowRulesEnterTest : public WindowRulesTest, public ::testing::WithParamInterface<EnterCase> { };

TEST_P(WindowRulesEnterTest, EnterPressesTheFocusedButton)
{
    const EnterCase& c = GetParam();
    Start("de_DE.UTF-8");
    ShowActive();
    auto* button = Child<QPushButton>(c.button);
    Child<QTabWidget>("PageControl1")->setCurrentWidget(button->parentWidget());
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button);
    bool asked = false;
    TestSupport::WhenModalShown(context, [&](QWidget& question) {
        asked = true;
        TestSupport::ClickButton(question, "NeinKnopf");
    });
    QTest::keyClick(
        MainForm->windowHandle(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(asked, c.asks);
    EXPECT_EQ(MainForm->isVisible(), c.asks);
}

INSTANTIATE_TEST_SUITE_P(Buttons, WindowRulesEnterTest,
    ::testing::Values(EnterCase { "DeleteFurniture", "DelMoebelKnopf", Qt::Key_Return, true },
        EnterCase { "DeleteFurnitureKeypad", "DelMoebelKnopf", Qt::Key_Enter, true },
        EnterCase { "DeleteGadget", "DelGadgetKnopf", Qt::Key_Return, true },
        EnterCase { "Close", "OKKnopf", Qt::Key_Return, false },
        EnterCase { "CloseKeypad", "OKKnopf", Qt::Key_Enter, false }),
    [](const auto& info) { return info.param.name; });

// One run started with Enter on the delete button and answered "Ja". Meanwhile: a close
// request while the window is disabled, the status texts' colours, and a second delete press
// once the reload has enabled the window for the final "OK".
TEST_F(WindowRulesTest, ARunCannotBeCutIntoAndShowsItsTextsInTheirNormalColours)
{
    Start("de_DE.UTF-8");
    ShowActive();
    const auto& tisch = SampleHost::FindItem(host, "Tisch01:2");
    auto* furniture = Child<QComboBox>("FurnCombo");
    auto* deleteButton = Child<QPushButton>("DelMoebelKnopf");
    auto* status = Child<QLabel>("StatusLabel");
    furniture->setCurrentIndex(6); // Tisch
    deleteButton->setFocus(Qt::TabFocusReason);

    const QColor enabledText = status->palette().color(QPalette::Active, status->foregroundRole());
    bool closeRequested = false;
    bool closeRefusedAndStillShown = false;
    bool coloursChecked = false;
    bool secondPress = false;
    bool secondQuestion = false;
    DuringRun([&] {
        if (MainForm->isEnabled()) {
            if (status->text() == "OK" && !secondPress) {
                secondPress = true;
                TestSupport::WhenModalShown(context, [&](QWidget& question) {
                    secondQuestion = true;
                    TestSupport::ClickButton(question, "NeinKnopf");
                });
                deleteButton->click();
            }
            return;
        }
        if (!closeRequested) {
            closeRequested = true;
            MainForm->windowHandle()->close(); // as the window manager's close box asks
            closeRefusedAndStillShown = MainForm->isVisible();
        }
        if (!coloursChecked && !status->text().isEmpty()) {
            coloursChecked = true;
            EXPECT_FALSE(status->isEnabled());
            EXPECT_EQ(status->palette().color(QPalette::Disabled, status->foregroundRole()), enabledText);
            EXPECT_EQ(DarkestPixel(*status), enabledText) << DarkestPixel(*status).name().toStdString();
        }
    });
    TestSupport::WhenModalShown(
        context, [](QWidget& question) { TestSupport::ClickButton(question, "JaKnopf"); });
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_Return);

    EXPECT_TRUE(closeRequested);
    EXPECT_TRUE(closeRefusedAndStillShown);
    EXPECT_TRUE(coloursChecked);
    EXPECT_TRUE(secondPress);
    EXPECT_FALSE(secondQuestion);
    // The run went to its end, only for its own item, and the window is still there.
    EXPECT_TRUE(MainForm->isVisible());
    for (const fs::path& file : SampleHost::FilesRemovedWith(tisch))
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(MainForm->FurnitureCount(), 6);
    // The window enabled again gives the focus back to the button that had it, which has it
    // as soon as the window manager activates the window again.
    EXPECT_EQ(MainForm->focusWidget(), deleteButton);
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    EXPECT_EQ(QApplication::focusWidget(), deleteButton);
    // Once idle, the window closes as asked.
    EXPECT_TRUE(MainForm->close());
}

QString AccessibleText(QWidget& widget, QAccessible::Text which)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
    return face ? face->text(which) : QString();
}

// A list's name as a screen reader gets it: from the label that labels it (Qt on Linux
// gives a combo box's current line as its own name), or its accessible name.
QString ListName(QWidget& list)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
    if (!face)
        return {};
    const auto labels = face->relations(QAccessible::Label);
    EXPECT_EQ(
        list.accessibleName(), labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name));
    return labels.isEmpty() ? list.accessibleName() : labels.first().first->text(QAccessible::Name);
}

class WindowRulesNameTest : public WindowRulesTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(WindowRulesNameTest, ScreenReadersHearTheListsViewsAndButtonsByName)
{
    {
        const char* locale = GetParam();
        Start(locale);
        const bool german = std::string_view(locale).starts_with("de");
        EXPECT_EQ(ListName(*Child<QWidget>("FurnCombo")),
            german ? QString::fromUtf8("Möbel") : QStringLiteral("Furnitures"));
        EXPECT_EQ(ListName(*Child<QWidget>("GadgetCombo")),
            german ? QString::fromUtf8("Gegenstände") : QStringLiteral("Gadgets"));
        for (const char* name : { "DelMoebelKnopf", "DelGadgetKnopf", "OKKnopf" }) {
            auto* button = Child<QPushButton>(name);
            EXPECT_EQ(AccessibleText(*button, QAccessible::Name), button->text().remove('&')) << name;
        }

        // The first furniture has a preview; the view names the item and says it shows one.
        auto* furniture = Child<QComboBox>("FurnCombo");
        auto* view = Child<QWidget>("MoebelImage");
        EXPECT_EQ(AccessibleText(*view, QAccessible::Name), furniture->currentText());
        EXPECT_EQ(AccessibleText(*view, QAccessible::Description),
            german ? QStringLiteral("Vorschaubild") : QStringLiteral("Preview picture"));
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WindowRulesNameTest, ::testing::Values("de_DE.UTF-8", "en_US.UTF-8"));

// A search that found nothing walked both picture trees again at every visit. Now it is
// repeated only once a folder of the trees has changed, or after a reload.
TEST_F(WindowRulesTest, AMissIsNotSearchedAgainUntilThePictureTreesChange)
{
    Start("de_DE.UTF-8", {}, [](const SampleHost::TSampleHost& planted) {
        for (const auto& entry : fs::recursive_directory_iterator(planted.AgencyDir))
            if (entry.path().filename().string().starts_with("__FDlg_Bett."))
                fs::remove(entry.path());
    });
    auto* furniture = Child<QComboBox>("FurnCombo");
    auto* view = Child<QWidget>("MoebelImage");
    const auto visit = [&](int row) {
        furniture->setCurrentIndex(row);
        emit furniture->activated(row);
    };
    const auto described = [&] { return view->accessibleDescription(); };
    visit(2); // Bett 140 € ß: no preview
    ASSERT_EQ(described(), QStringLiteral("Kein Vorschaubild"));
    visit(0);

    // A preview appears, but its folder's time is put back: the trees look unchanged, so
    // the miss stands and nothing is searched.
    const fs::path folder = host.AgencyDir / "JPG";
    const auto folderTime = fs::last_write_time(folder);
    fs::copy_file(SampleHost::FindItem(host, "Tisch01:2").PreviewFile, folder / "__FDlg_Bett.jpg");
    fs::last_write_time(folder, folderTime);
    visit(2);
    EXPECT_EQ(described(), QStringLiteral("Kein Vorschaubild"));

    // The folder changes (as adding the file changed it): searched again, and found.
    fs::last_write_time(folder, folderTime + std::chrono::seconds(5));
    visit(0);
    visit(2);
    EXPECT_EQ(described(), QStringLiteral("Vorschaubild"));

    // A reload forgets every miss.
    fs::remove(folder / "__FDlg_Bett.jpg");
    fs::last_write_time(folder, folderTime);
    MainForm->LoadFurnitureList();
    visit(2);
    EXPECT_EQ(described(), QStringLiteral("Kein Vorschaubild"));
    fs::copy_file(SampleHost::FindItem(host, "Tisch01:2").PreviewFile, folder / "__FDlg_Bett.jpg");
    fs::last_write_time(folder, folderTime);
    MainForm->LoadFurnitureList();
    visit(2);
    EXPECT_EQ(described(), QStringLiteral("Vorschaubild"));
}

TEST_F(WindowRulesTest, AViewWithoutAPictureSaysSo)
{
    Start("en_US.UTF-8");
    std::ofstream(SampleHost::FindItem(host, "Bett").PreviewFile, std::ios::binary | std::ios::trunc)
        << "no picture";
    auto* furniture = Child<QComboBox>("FurnCombo");
    auto* view = Child<QWidget>("MoebelImage");
    furniture->setCurrentIndex(2); // Bett 140 € ß
    emit furniture->activated(2);
    EXPECT_EQ(AccessibleText(*view, QAccessible::Name), QString::fromUtf8("Bett 140 € ß"));
    EXPECT_EQ(AccessibleText(*view, QAccessible::Description), QStringLiteral("No preview picture"));
}

} // namespace
