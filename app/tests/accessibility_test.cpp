// SPDX-License-Identifier: MIT
// What a screen reader meets: the main window as a frame whose every focusable control has
// a name, the question as one text with a named picture and without its unused controls,
// the run's outcome announced, and the window's title naming the prefix.

#include "apptestsupport.h"

#include "tvisibleaccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using AppTest::TAppFixture;

namespace {

// Every node below face, depth first.
void Walk(QAccessibleInterface* face, const std::function<void(QAccessibleInterface&)>& each, int depth = 0)
{
    if (!face || depth > 30)
        return;
    each(*face);
    for (int i = 0; i < face->childCount(); ++i)
        Walk(face->child(i), each, depth + 1);
}

class AccessibilityTest : public TAppFixture, public ::testing::WithParamInterface<const char*> {
protected:
    bool German() const { return std::string_view(GetParam()).starts_with("de"); }
};

TEST_P(AccessibilityTest, TheMainWindowIsAFrameAndEveryFocusableControlHasAName)
{
    Start(GetParam());
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(MainForm);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    QStringList unnamed;
    QStringList hiddenInTree;
    int focusable = 0;
    Walk(window, [&](QAccessibleInterface& node) {
        const QObject* object = node.object();
        const QString name = object ? object->objectName() : QStringLiteral("?");
        if (node.state().invisible && object && object != MainForm && object->isWidgetType())
            hiddenInTree << name;
        if (!node.state().focusable || node.state().invisible)
            return;
        ++focusable;
        if (node.text(QAccessible::Name).trimmed().isEmpty())
            unnamed << name + QLatin1Char('/') + QString::number(node.role());
    });
    EXPECT_GE(focusable, 5);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(' ').toStdString();
    // The hidden picture control and the hidden status panel are no part of the tree.
    EXPECT_FALSE(hiddenInTree.contains(QStringLiteral("Image1"))) << hiddenInTree.join(' ').toStdString();
    EXPECT_FALSE(hiddenInTree.contains(QStringLiteral("StatusPanel")));
    // The open lists speak their tab's name; the tabs the page shown.
    const QString furniture = German() ? QString::fromUtf8("Möbel") : QStringLiteral("Furnitures");
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->view()->accessibleName(), furniture);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(Child<QTabWidget>("PageControl1"))->text(QAccessible::Name),
        furniture);
    // The title names the prefix's folder; the description gives the whole path.
    EXPECT_EQ(window->text(QAccessible::Description), QString::fromStdString(host.Root.string()));
}

TEST_P(AccessibilityTest, TheQuestionIsOneTextWithANamedPictureAndOnlyItsShownControls)
{
    Start(GetParam());
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QAccessible::Role role = QAccessible::NoRole;
    QString description;
    QStringList names;
    QStringList hidden;
    QStringList visibleLines;
    TestSupport::WhenModalShown(context, [&](QWidget& question) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&question);
        role = face->role();
        description = face->text(QAccessible::Description);
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            names << child->object()->objectName() + QLatin1Char('=') + child->text(QAccessible::Name);
            if (child->state().invisible)
                hidden << child->object()->objectName();
        }
        for (const QLabel* label : question.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().trimmed().isEmpty())
                visibleLines << label->text();
        TestSupport::ClickButton(question, "NeinKnopf");
    });
    Child<QPushButton>("DelMoebelKnopf")->click();

    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(' ').toStdString();
    const QString joined = names.join(' ');
    EXPECT_FALSE(joined.contains(QStringLiteral("AbbruchKnopf"))) << joined.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("NichtNochMalCB"))) << joined.toStdString();
    EXPECT_TRUE(
        joined.contains(German() ? QStringLiteral("FrageBild=Frage") : QStringLiteral("FrageBild=Question")))
        << joined.toStdString();
    // The title, the question, the bold name and the summary, in reading order, as one
    // description.
    ASSERT_GE(visibleLines.size(), 3);
    EXPECT_EQ(description, QStringLiteral("Zorvik\n") + visibleLines.join(QLatin1Char('\n')));
    EXPECT_TRUE(
        description.contains(German() ? QStringLiteral("\nWollen Sie") : QStringLiteral("\nDo you really")));
}

TEST_P(AccessibilityTest, TheOutcomeOfARunIsAnnounced)
{
    Start(GetParam());
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QStringList alerts;
    Dialogs::WatchAnnouncements([&alerts](QWidget& control) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
        alerts << (face ? face->text(QAccessible::Name) : QString());
    });
    auto* gadgets = Child<QComboBox>("GadgetCombo");
    gadgets->setCurrentIndex(0);
    TestSupport::WhenModalShown(
        context, [](QWidget& question) { TestSupport::ClickButton(question, "JaKnopf"); });
    Child<QPushButton>("DelGadgetKnopf")->click();
    Dialogs::WatchAnnouncements({});
    EXPECT_EQ(alerts, QStringList { QStringLiteral("OK") });
    EXPECT_EQ(MainForm->GadgetCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AccessibilityTest, ::testing::Values("de_DE.UTF-8", "en_US.UTF-8"),
    [](const auto& info) { return std::string(info.param).substr(0, 2); });

// The title keeps the program's caption and names the prefix it works on.
TEST(TitleTest, NamesThePrefixAfterTheCaption)
{
    TestSupport::TTempDir temp;
    const auto host = SampleHost::WriteSampleHost(temp.Path() / "Spiele Flasche", {});
    setenv("XDG_DATA_HOME", (temp.Path() / "data").c_str(), 1);
    AppTest::UseLocale("en_US.UTF-8");
    TApplicationWindows windows { Platform::TWinePrefix(host.Root) };
    MainForm->SetPrefixName("Spiele Flasche");
    MainForm->StartUp();
    EXPECT_EQ(MainForm->windowTitle(), QString::fromUtf8("Zorvik V1.00 Beta 1 — Spiele Flasche"));
}

} // namespace
