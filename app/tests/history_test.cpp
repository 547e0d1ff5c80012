// SPDX-License-Identifier: MIT
// Undoing deletions from the window: the history dialog opened by its button or Ctrl+Z,
// the question, the busy run with its status texts, conflicts and a running planner that
// change nothing, and a deletion put back byte for byte.

#include "apptestsupport.h"

#include "fakewineserver.h"
#include "restorebundle.h"
#include "textutil.h"
#include "tmoebelitem.h"
#include "treesnapshot.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using AppTest::TAppFixture;
namespace fs = std::filesystem;

namespace {

QStringList ShownTexts(QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            texts << label->text();
    return texts;
}

class HistoryTest : public TAppFixture {
protected:
    ~HistoryTest() override
    {
        if (oldTmpDir_)
            setenv("TMPDIR", oldTmpDir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    void StartHere()
    {
        oldTmpDir_ = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
        // A planner "running" in a test is found through the test's own TMPDIR.
        fs::create_directories(temp.Path() / "user-tmp");
        setenv("TMPDIR", (temp.Path() / "user-tmp").c_str(), 1);
        Start("de_DE.UTF-8");
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }

    // Deletes the furniture item with that value name through the window.
    void DeleteFurnitureItem(const char* valueName)
    {
        auto* list = Child<QComboBox>("FurnCombo");
        for (int row = 0; row < list->count(); ++row)
            if (MainForm->ItemAt(*list, row)->ValueName() == valueName)
                return DeleteFurniture(row);
        ADD_FAILURE() << valueName;
    }

    // Deletes the furniture line index through the window, answering "Ja".
    void DeleteFurniture(int index)
    {
        auto* list = Child<QComboBox>("FurnCombo");
        list->setCurrentIndex(index);
        emit list->activated(index);
        TestSupport::WhenModalShown(
            context, [](QWidget& question) { TestSupport::ClickButton(question, "JaKnopf"); });
        Child<QPushButton>("DelMoebelKnopf")->click();
    }

    // What one opening of the history showed and what followed.
    struct TSeen {
        QStringList Names; // the lines' display texts, in order
        QStringList States;
        QList<bool> Selectable;
        int Selected = -1;
        bool RestoreEnabled = false;
        bool EmptyNoteShown = false;
        QStringList Question;
        QStringList Message;
        QStringList Status;
    };

    // Opens the history (by the button, or Ctrl+Z), presses restore (or closes it), answers
    // the question with "Ja" and acknowledges a message.
    TSeen OpenHistory(bool byShortcut, bool restore)
    {
        TSeen seen;
        auto* poll = new QTimer(&context);
        // At every turn of the event loop: each status text is held a few milliseconds only.
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, poll, [this, &seen] {
            if (!Child<QFrame>("StatusPanel")->isVisible())
                return;
            const QString text = Child<QLabel>("StatusLabel")->text();
            if (seen.Status.isEmpty() || seen.Status.last() != text)
                seen.Status << text;
        });
        poll->start();
        TestSupport::WhenModalShown(context, [this, &seen, restore](QWidget& history) {
            EXPECT_EQ(history.objectName(), QStringLiteral("HistoryForm"));
            auto* list = TestSupport::Child<QTreeWidget>(history, "HistoryList");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* line = list->topLevelItem(i);
                seen.Names << line->text(2);
                seen.States << line->text(3);
                seen.Selectable << line->flags().testFlag(Qt::ItemIsSelectable);
            }
            seen.Selected = list->indexOfTopLevelItem(list->currentItem());
            seen.RestoreEnabled = TestSupport::Child<QPushButton>(history, "RestoreKnopf")->isEnabled();
            seen.EmptyNoteShown = TestSupport::Child<QLabel>(history, "LeerLabel")->isVisible();
            // The question and a message that may follow.
            TestSupport::WhenModalShown(context, [this, &seen](QWidget& next) {
                const bool question = next.findChild<QPushButton*>(QStringLiteral("JaKnopf")) != nullptr;
                (question ? seen.Question : seen.Message) = ShownTexts(next);
                if (question)
                    TestSupport::WhenModalShown(context, [&seen](QWidget& message) {
                        seen.Message = ShownTexts(message);
                        TestSupport::ClickButton(message, "OKKnopf");
                    });
                TestSupport::ClickButton(next, question ? "JaKnopf" : "OKKnopf");
            });
            TestSupport::ClickButton(
                history, restore && seen.RestoreEnabled ? "RestoreKnopf" : "SchliessenKnopf");
        });
        if (byShortcut) {
            // The dialogs just closed hand the activation back, as a window manager does.
            MainForm->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(MainForm));
            QTest::keyClick(MainForm->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        } else
            Child<QPushButton>("RestoreKnopf")->click();
        delete poll;
        // Pending answers that never came are not left for the next opening.
        for (QTimer* pending : context.findChildren<QTimer*>())
            delete pending;
        return seen;
    }

    std::optional<std::string> oldTmpDir_;
};

// The one run through the real window from end to end: a deletion and its undo leave the
// prefix as it was, byte for byte.
TEST_F(HistoryTest, DeletedAndRestoredThroughTheWindowThePrefixIsAsBefore)
{
    StartHere();
    const auto before = TestSupport::SnapshotTree(host.Root);
    DeleteFurniture(6); // Tisch
    ASSERT_EQ(MainForm->FurnitureCount(), 6);
    ASSERT_NE(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");

    const TSeen seen = OpenHistory(false, true);
    EXPECT_EQ(seen.Names, QStringList { QStringLiteral("Tisch") });
    EXPECT_EQ(seen.Selected, 0);
    ASSERT_FALSE(seen.Question.isEmpty());
    EXPECT_EQ(seen.Question.first(), QStringLiteral("Wollen Sie dieses Element wiederherstellen?"));
    EXPECT_TRUE(seen.Question.contains(QStringLiteral("\"Tisch\""))) << seen.Question.join('|').toStdString();
    EXPECT_TRUE(seen.Question.last().startsWith(QString::fromUtf8("Zurück kommen ")))
        << seen.Question.join('|').toStdString();
    EXPECT_TRUE(seen.Message.isEmpty()) << seen.Message.join('|').toStdString();
    // The panel shows the start, each file as it is put back, the registry entry last
    // (files first), and the outcome.
    const auto& tisch = SampleHost::FindItem(host, "Tisch01:2");
    QStringList files;
    for (const fs::path& file : SampleHost::FilesRemovedWith(tisch))
        files
            << QString::fromUtf8("Lege %1 zurück ...").arg(QString::fromStdString(file.filename().string()));
    if (!tisch.SoleBlock)
        files << QString::fromUtf8("Schreibe %1 zurück ...")
                     .arg(QString::fromStdString(tisch.ScriptFile.filename().string()));
    ASSERT_GE(seen.Status.size(), 3) << seen.Status.join('|').toStdString();
    EXPECT_EQ(seen.Status.first(), QStringLiteral("Stelle wieder her ..."));
    EXPECT_EQ(seen.Status.mid(seen.Status.size() - 2),
        (QStringList {
            QStringLiteral("Stelle den Registrierungseintrag wieder her ..."), QStringLiteral("OK") }));
    QStringList steps = seen.Status.mid(1, seen.Status.size() - 3);
    steps.sort();
    files.sort();
    EXPECT_EQ(steps, files) << seen.Status.join('|').toStdString();

    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");
    EXPECT_EQ(MainForm->FurnitureCount(), 7);
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->count(), 7);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_FALSE(Child<QFrame>("StatusPanel")->isVisible());
    const auto bundles = Removal::ListBundles(Removal::DefaultBundleRoot());
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_EQ(bundles.front().Manifest.State, Removal::TBundleState::Restored);
}

struct RefusalCase {
    const char* name;
    bool deleteFirst;
    bool plantConflict; // another file takes a removed picture's place
    bool plannerRunning;
    bool restoreOffered;
    const char* messagePart; // in the message that follows; "" for none
};

class HistoryRefusalTest : public HistoryTest, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(HistoryRefusalTest, ChangesNothingAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    StartHere();
    if (c.deleteFirst)
        DeleteFurniture(6);
    const auto& tisch = SampleHost::FindItem(host, "Tisch01:2");
    if (c.plantConflict)
        temp.Write(SampleHost::FilesRemovedWith(tisch).front(), "another picture");
    std::unique_ptr<TestSupport::TFakeWineServer> planner;
    if (c.plannerRunning) {
        const auto server = temp.Path() / "user-tmp" / (".wine-" + std::to_string(::getuid()))
            / TestSupport::ServerFolderFor(host.Root);
        fs::create_directories(server);
        temp.Write(server / "socket", "");
        planner = std::make_unique<TestSupport::TFakeWineServer>(std::nullopt, server / "lock");
        ASSERT_TRUE(planner->Ready());
    }
    const auto before = TestSupport::SnapshotTree(host.Root);

    const TSeen seen = OpenHistory(false, true);
    EXPECT_EQ(seen.RestoreEnabled, c.restoreOffered);
    EXPECT_EQ(seen.EmptyNoteShown, !c.restoreOffered);
    EXPECT_EQ(seen.Question.isEmpty(), !c.plantConflict) << "asked only when the restore can be tried";
    EXPECT_TRUE(seen.Message.join('|').contains(QString::fromUtf8(c.messagePart)))
        << seen.Message.join('|').toStdString();
    if (c.plantConflict) {
        EXPECT_TRUE(seen.Message.join('|').contains(
            QString::fromStdString(SampleHost::FilesRemovedWith(tisch).front().filename().string())))
            << seen.Message.join('|').toStdString();
    }
    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");
    EXPECT_EQ(MainForm->FurnitureCount(), c.deleteFirst ? 6 : 7);
    EXPECT_TRUE(MainForm->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryRefusalTest,
    ::testing::Values(
        RefusalCase { "Conflict", true, true, false, true, "kann nicht rückgängig gemacht werden" },
        RefusalCase { "PlannerRunning", true, false, true, true, "Plansmith läuft noch" },
        RefusalCase { "NothingToRestore", false, false, false, false, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+Z opens the history on the newest deletion that can still be undone.
TEST_F(HistoryTest, CtrlZSelectsTheNewestRestorableDeletion)
{
    StartHere();
    DeleteFurniture(6); // Tisch
    // Bundles are ordered by their start time: Tisch's is made a minute older.
    {
        const auto bundles = Removal::ListBundles(Removal::DefaultBundleRoot());
        ASSERT_EQ(bundles.size(), 1u);
        Removal::TBundleManifest manifest = bundles.front().Manifest;
        manifest.StartTime = "2020-01-01T10:00:00Z";
        Removal::SaveManifest(bundles.front().Dir, manifest);
    }
    DeleteFurniture(2); // Bett 140 € ß
    ASSERT_EQ(MainForm->FurnitureCount(), 5);

    TSeen seen = OpenHistory(true, true);
    EXPECT_EQ(seen.Names, (QStringList { QString::fromUtf8("Bett 140 € ß"), QStringLiteral("Tisch") }));
    EXPECT_EQ(seen.Selected, 0);
    EXPECT_EQ(MainForm->FurnitureCount(), 6);

    // Bett is back: the newest that can still be undone is Tisch.
    seen = OpenHistory(true, false);
    EXPECT_EQ(seen.Names.size(), 2);
    EXPECT_EQ(seen.Selected, 1);
    EXPECT_TRUE(seen.RestoreEnabled);
}

// A bundle that cannot be read is listed, greyed, with its reason; the others stay
// restorable around it.
TEST_F(HistoryTest, DamagedBundlesAreListedGreyedWithTheirReason)
{
    StartHere();
    DeleteFurniture(6); // Tisch
    const fs::path damaged = Removal::DefaultBundleRoot() / "20200101T100000Z-furniture-Kaputt";
    fs::create_directories(damaged);
    temp.Write(damaged / "manifest.json", "{ not json");

    const TSeen seen = OpenHistory(false, false);
    ASSERT_EQ(seen.Names.size(), 2) << seen.Names.join('|').toStdString();
    EXPECT_EQ(seen.Names.at(0), QStringLiteral("Tisch"));
    EXPECT_EQ(seen.Names.at(1), QStringLiteral("20200101T100000Z-furniture-Kaputt"));
    EXPECT_TRUE(seen.States.at(1).startsWith(QString::fromUtf8("beschädigt: ")))
        << seen.States.at(1).toStdString();
    EXPECT_GT(seen.States.at(1).size(), QString::fromUtf8("beschädigt: ").size()) << "the reason is shown";
    EXPECT_EQ(seen.Selectable, (QList<bool> { true, false }));
    EXPECT_EQ(seen.Selected, 0);
    EXPECT_TRUE(seen.RestoreEnabled);
    EXPECT_TRUE(fs::exists(damaged / "manifest.json")) << "a damaged bundle is left as it is";
}

// Two items in different script files share a texture and a surface file: deleting the
// first keeps them, deleting the second takes them. Restoring the first alone would
// bring it back without them: the history opens again with both selected and says why,
// and one run puts both back.
TEST_F(HistoryTest, SharedFilesOfAnotherDeletionAreRestoredTogether)
{
    Start("de_DE.UTF-8", {}, [](const SampleHost::TSampleHost& planted) {
        // The value at its place in Wine's order (names ignoring case), as a restore puts it.
        std::string hive = TestSupport::ReadAll(planted.UserHive);
        std::size_t at = hive.find("[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]");
        ASSERT_NE(at, std::string::npos);
        for (at = hive.find('\n', at) + 1; at < hive.size() && hive[at] != '\n';
             at = hive.find('\n', at) + 1) {
            if (hive[at] != '"')
                continue;
            const std::string name = hive.substr(at + 1, hive.find('"', at + 1) - at - 1);
            if (Platform::LowerAscii(name) > "hocker")
                break;
        }
        hive.insert(at, "\"Hocker\"=\"Hocker\"\n");
        std::ofstream(planted.UserHive, std::ios::binary | std::ios::trunc) << hive;
        std::ofstream(planted.ImportDir / "Ostrel{Hocker}.uni", std::ios::binary)
            << "function furnHocker(px, py, pz, rot)\r\n"
               "\tfurnsetmat(__furntex(\"Leder_Braun.jpg\"),\"Polster\",0,0);\r\n"
               "furnend();\r\n";
    });
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    const auto before = TestSupport::SnapshotTree(host.Root);
    const fs::path texture = host.AgencyDir / "JPG/Stoffe/Leder_Braun.JPG";
    DeleteFurnitureItem("Sessel01");
    ASSERT_TRUE(fs::exists(texture)) << "the other item still uses it";
    DeleteFurnitureItem("Hocker");
    ASSERT_FALSE(fs::exists(texture));

    // Each dialog in turn: the history (Sessel chosen), the question, the history again,
    // the question for both; a message would be recorded and closed.
    struct TTurn {
        QStringList Selected;
        QString Note;
        bool RestoreEnabled = false;
    };
    std::vector<TTurn> histories;
    std::vector<QStringList> questions;
    QStringList messages;
    std::function<void(QWidget&)> answer = [&](QWidget& dialog) {
        TestSupport::WhenModalShown(context, answer);
        if (dialog.objectName() == QStringLiteral("HistoryForm")) {
            auto* list = TestSupport::Child<QTreeWidget>(dialog, "HistoryList");
            if (histories.empty()) {
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->text(2) == QString::fromUtf8("Sessel Ä"))
                        list->setCurrentItem(list->topLevelItem(i), 0, QItemSelectionModel::ClearAndSelect);
            }
            TTurn turn;
            for (const QTreeWidgetItem* line : list->selectedItems())
                turn.Selected << line->text(2);
            turn.Selected.sort();
            const auto* note = TestSupport::Child<QLabel>(dialog, "HinweisLabel");
            turn.Note = note->isVisible() ? note->text() : QString();
            turn.RestoreEnabled = TestSupport::Child<QPushButton>(dialog, "RestoreKnopf")->isEnabled();
            histories.push_back(turn);
            TestSupport::ClickButton(dialog, histories.size() <= 2 ? "RestoreKnopf" : "SchliessenKnopf");
        } else if (dialog.findChild<QPushButton*>(QStringLiteral("JaKnopf"))) {
            questions.push_back(ShownTexts(dialog));
            TestSupport::ClickButton(dialog, "JaKnopf");
        } else {
            messages << ShownTexts(dialog);
            TestSupport::ClickButton(dialog, "OKKnopf");
        }
    };
    TestSupport::WhenModalShown(context, answer);
    Child<QPushButton>("RestoreKnopf")->click();
    for (QTimer* pending : context.findChildren<QTimer*>())
        delete pending;

    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[0].Selected, QStringList { QString::fromUtf8("Sessel Ä") });
    EXPECT_EQ(
        histories[1].Selected, (QStringList { QStringLiteral("Hocker"), QString::fromUtf8("Sessel Ä") }));
    EXPECT_TRUE(histories[1].RestoreEnabled);
    EXPECT_TRUE(histories[1].Note.contains(QString::fromUtf8("\"Sessel Ä\" braucht Dateien")))
        << histories[1].Note.toStdString();
    EXPECT_TRUE(histories[1].Note.contains(QStringLiteral("\"Hocker\""))) << histories[1].Note.toStdString();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].first(), QStringLiteral("Wollen Sie diese Elemente zusammen wiederherstellen?"));
    EXPECT_TRUE(questions[1].contains(QStringLiteral("\"Hocker\""))) << questions[1].join('|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");
    for (const Removal::TBundleInfo& bundle : Removal::ListBundles(Removal::DefaultBundleRoot()))
        EXPECT_EQ(bundle.Manifest.State, Removal::TBundleState::Restored) << bundle.Id;
}

} // namespace
