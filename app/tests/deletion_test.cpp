// SPDX-License-Identifier: MIT
// Deleting items end to end through the real window: the question answered by clicking
// its buttons, the status texts, the script and asset files, the hive and the reload.

#include "apptestsupport.h"

#include "fakewineserver.h"
#include "plannerkeys.h"
#include "qtext.h"
#include "restore.h"
#include "restorebundle.h"
#include "restorejournal.h"
#include "scriptparser.h"
#include "textutil.h"
#include "tmeldungsfenster.h"
#include "treesnapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <sys/stat.h>

using AppTest::Lines;
using AppTest::TAppFixture;
namespace fs = std::filesystem;

namespace {

// bytes without the one line that holds needle (line end included).
std::string WithoutLineContaining(const std::string& bytes, const std::string& needle)
{
    const std::size_t at = bytes.find(needle);
    // A needle that is not found gives the text back unchanged, so a caller has to check
    // separately that the line was there at all.
    if (at == std::string::npos)
        return bytes;
    // In the first line rfind finds no earlier line end and returns npos; npos + 1 wraps to 0, the
    // start of the text.
    const std::size_t begin = bytes.rfind('\n', at) + 1;
    const std::size_t end = bytes.find('\n', at);
    // With "a\nbX\nc\n" and the needle "X", begin is 2 and end is 4, so "a\n" and "c\n" are
    // joined.
    return bytes.substr(0, begin) + bytes.substr(end + 1);
}

// Drives a deletion through the real window and keeps what was on screen in its fields. The
// dialogs and the run go on inside the click on the delete button, so answers and watcher have to
// be in place before it; once the click returns, the test reads the fields and the files.
class DeletionTest : public TAppFixture {
protected:
    // What the run shows while it goes: the status texts in order (repeats of the same
    // text fold into one) and whether the busy state was seen.
    void WatchRun()
    {
        // The timer is not stopped after the run; it belongs to context and goes with the fixture.
        auto* poll = new QTimer(&context);
        // At every turn of the event loop: each status text is held a few milliseconds only.
        poll->setInterval(0);
        // The timer is the receiver as well, so the connection ends with it.
        QObject::connect(poll, &QTimer::timeout, poll, [this] {
            auto* panel = Child<QFrame>("StatusPanel");
            // A hidden panel means that no run is showing its progress, so a text left in the
            // label is not recorded and panelSeen stays false after a declined question.
            if (!panel->isVisible())
                return;
            panelSeen = true;
            const QString text = Child<QLabel>("StatusLabel")->text();
            // Compares with the last text only: a text that comes back after a different one is
            // listed again, which keeps the order of the steps checkable.
            if (statusTexts.isEmpty() || statusTexts.last() != text)
                statusTexts << text;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // Cursor and disabled window must be seen in the same turn; either one alone does not
            // count as busy.
            if (cursor && cursor->shape() == Qt::WaitCursor && !MainForm->isEnabled())
                busySeen = true;
        });
        poll->start();
    }

    // Clicks the delete button of the combo's tab with line index selected by the user,
    // answering the question with the button named answer, or with the Enter key when
    // answer is kEnterKey. onMessage, when given, handles the message dialog that follows.
    void Delete(const char* combo, const char* button, int index, const char* answer,
        std::function<void(QWidget&)> onMessage = {})
    {
        // setCurrentIndex does not raise activated, which Qt sends for a user's choice, so the
        // signal is emitted by hand to make the window react as it would to a real pick.
        auto* list = Child<QComboBox>(combo);
        list->setCurrentIndex(index);
        emit list->activated(index);
        TestSupport::WhenModalShown(context, [this, answer, onMessage](QWidget& dialog) {
            questionTitle = dialog.windowTitle();
            // Labels without text are left out. The bold ones are recorded twice, in questionTexts
            // and in questionBold, so that a test can check the emphasis on its own.
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().trimmed().isEmpty()) {
                    questionTexts << label->text();
                    if (label->font().bold())
                        questionBold << label->text();
                }
            // A button that exists but is hidden is not recorded, so the list holds the captions a
            // user could click, Yes before No.
            for (const char* name : { "JaKnopf", "NeinKnopf" })
                if (auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(name)); b && b->isVisible())
                    questionButtons << b->text();
            // Registered while the question is still open: the message follows within the same
            // click on the delete button, and the test gets no other turn in between.
            if (onMessage)
                TestSupport::WhenModalShown(context, onMessage);
            // Compared as text, since == on two const char* would compare addresses.
            if (std::string_view(answer) == kEnterKey) {
                // The key goes to whatever widget has the focus, not to a button picked by the
                // test, so the outcome shows what a user's Enter would do. The name is kept
                // because the dialog is gone when the test checks it.
                QWidget* focus = dialog.focusWidget();
                ASSERT_NE(focus, nullptr);
                questionFocus = focus->objectName();
                QTest::keyClick(focus, Qt::Key_Return);
            } else {
                TestSupport::ClickButton(dialog, answer);
            }
        });
        // Started before the click, which returns after the run is over; a later start would see
        // nothing of it.
        WatchRun();
        Child<QPushButton>(button)->click();
    }

    // Set once the status panel was visible at a turn of the event loop. False after a click means
    // that the run did not get as far as showing its first step.
    bool panelSeen = false;
    bool busySeen = false;
    // Filled by WatchRun; the question fields below are filled by the dialog handler in Delete.
    QStringList statusTexts;
    QString questionTitle;
    QStringList questionTexts;
    QStringList questionBold;
    QStringList questionButtons;
    QString questionFocus;
    static constexpr const char* kEnterKey = "Enter";
};

// Copies the hive and the scripts first and derives the expected bytes from the copies, so the
// comparison covers everything outside the deleted block and not just the block's absence.
TEST_F(DeletionTest, FurnitureSharingItsScriptFileLosesOnlyItsBlockAndTheFilesNoOtherBlockUses)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    const auto& tisch = SampleHost::FindItem(host, "Tisch01:2");
    // A script holding no other block would be deleted whole, and the byte comparison further down
    // would have no file to read.
    ASSERT_FALSE(tisch.SoleBlock);
    const std::string hiveBefore = TestSupport::ReadAll(host.UserHive);
    const std::string scriptBefore = TestSupport::ReadAll(tisch.ScriptFile);
    std::vector<std::string> otherScripts;
    // The check after the run walks host.Items with the same condition, so the copies pair up with
    // the files by order alone. Both loops have to be changed together.
    for (const auto& item : host.Items)
        if (item.ScriptFile != tisch.ScriptFile && fs::exists(item.ScriptFile))
            otherScripts.push_back(TestSupport::ReadAll(item.ScriptFile));
    // A cursor of the test's own lies below the run's wait cursor. If the run popped one too many
    // or one too few, the check at the end would not find the cross.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);

    // The lines are sorted and Tisch is the last of seven, hence index 6.
    Delete("FurnCombo", "DelMoebelKnopf", 6, "JaKnopf"); // Tisch

    EXPECT_EQ(questionTitle, QStringLiteral("Zorvik"));
    EXPECT_TRUE(questionTexts.contains(QString::fromUtf8("Wollen Sie dieses Möbel wirklich löschen?")))
        << questionTexts.join('|').toStdString();
    // Below the question: the item in bold, and what its deletion changes and deletes.
    EXPECT_EQ(questionBold, QStringList({ "\"Tisch\"" })) << questionTexts.join('|').toStdString();
    // The script counts as changed, not deleted, because other blocks stay in it. The gadget test
    // has the opposite case, where the script is among the deleted files.
    EXPECT_TRUE(questionTexts.contains(QString::fromUtf8(
        "Geändert wird 1 Uni-Datei; gelöscht werden 3 Texturen, 1 Vorschaubild und 1 Surface-Datei.")))
        << questionTexts.join('|').toStdString();
    EXPECT_EQ(questionButtons, QStringList({ "&Ja", "&Nein" }));
    // The whole list is compared, so a step that is missing, added or out of order fails. This
    // needs each text to last for at least one turn of the polling timer, which the fixture's hold
    // of 5 ms makes room for.
    EXPECT_EQ(statusTexts,
        QStringList({ "Suche Uni-Datei ...", QString::fromUtf8("Lösche Uni-Datei ..."),
            QString::fromUtf8("Lösche Texturen ..."), QString::fromUtf8("Lösche Vorschaubild ..."),
            QString::fromUtf8("Lösche Surface-Datei ..."),
            QString::fromUtf8("Lösche Registrierungsdaten ..."), "OK" }));
    EXPECT_TRUE(busySeen);

    // The block's seven lines are gone and every line ends with CR LF. The scan turns
    // TABs into blanks in the lines it looks at: those outside the blocks (lines 0-2
    // and 10-15 here); block bodies keep theirs.
    std::vector<std::string> lines = Platform::SplitLines(scriptBefore);
    ASSERT_EQ(lines[3], "function furnTisch01 (px, py, pz, rot)");
    ASSERT_EQ(lines[9], "furnend();");
    ASSERT_EQ(lines[16], "FUNCTION furnStuhl02(px, py, pz, rot)");
    for (std::size_t i : { 0, 1, 2, 10, 11, 12, 13, 14, 15 })
        std::replace(lines[i].begin(), lines[i].end(), '\t', ' ');
    lines.erase(lines.begin() + 3, lines.begin() + 10);
    std::string expectedScript;
    for (const auto& line : lines)
        expectedScript += line + "\r\n";
    EXPECT_EQ(TestSupport::ReadAll(tisch.ScriptFile), expectedScript);
    std::size_t other = 0;
    for (const auto& item : host.Items) {
        // A script lost by mistake would be skipped here and shift the pairing, so the following
        // file would be compared with the wrong copy.
        if (item.ScriptFile != tisch.ScriptFile && fs::exists(item.ScriptFile)) {
            EXPECT_EQ(TestSupport::ReadAll(item.ScriptFile), otherScripts[other++]) << item.ScriptFile;
        }
    }

    for (const fs::path& file : SampleHost::FilesRemovedWith(tisch))
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : SampleHost::FilesKeptWith(tisch))
        EXPECT_TRUE(fs::exists(file)) << file;
    for (const fs::path& file : host.Untouchable)
        EXPECT_TRUE(fs::exists(file)) << file;
    // Every other item must keep all its assets, including a file that the deleted block named
    // too.
    for (const auto& item : host.Items) {
        if (item.ValueName == tisch.ValueName)
            continue;
        for (const auto& asset : item.Assets) {
            EXPECT_TRUE(fs::exists(asset.HostPath)) << asset.HostPath;
        }
    }

    // The hive must match its old bytes except for one line, so a rewrite that reorders or
    // reformats other keys fails as well.
    EXPECT_EQ(
        TestSupport::ReadAll(host.UserHive), WithoutLineContaining(hiveBefore, "\"Tisch01:2\"=\"Tisch\""));
    // Guards the check above: if the line were not in the old hive, the helper would return it
    // unchanged and an untouched hive would pass.
    EXPECT_NE(hiveBefore, WithoutLineContaining(hiveBefore, "\"Tisch01:2\"=\"Tisch\""));

    auto* furniture = Child<QComboBox>("FurnCombo");
    EXPECT_EQ(Lines(*furniture),
        QStringList({ "anrichte", QString::fromUtf8("Bank Öko"), QString::fromUtf8("Bett 140 € ß"),
            "Couchtisch \"Glas\"", QString::fromUtf8("Sessel Ä"), QString::fromUtf8("Stühle") }));
    EXPECT_EQ(MainForm->FurnitureCount(), 6);
    // The list was read again, and the selection went from the deleted last line to the first.
    EXPECT_EQ(furniture->currentIndex(), 0);
    EXPECT_EQ(MainForm->GadgetCount(), 4);

    // The busy state is undone: the cursor from before the run, panel hidden, enabled.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Takes the test's own cursor off; with nothing left below it, the run has left no cursor
    // behind.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Child<QFrame>("StatusPanel")->isVisible());
    EXPECT_TRUE(MainForm->isEnabled());
}

// The counterpart of the shared script: no other block needs the file, so it is deleted, not
// rewritten, and the question counts it as such. It also checks the English texts.
TEST_F(DeletionTest, GadgetAloneInItsScriptFileTakesTheFileAlongInEnglish)
{
    Start("en_US.UTF-8");
    MainForm->show();
    const auto& uhr = SampleHost::FindItem(host, "Uhr");
    ASSERT_TRUE(uhr.SoleBlock);

    Delete("GadgetCombo", "DelGadgetKnopf", 2, "JaKnopf"); // Uhr \ Wand

    EXPECT_TRUE(questionTexts.contains(QStringLiteral("Do you really want to delete this gadget?")));
    EXPECT_EQ(questionBold, QStringList({ "\"Uhr \\ Wand\"" })) << questionTexts.join('|').toStdString();
    EXPECT_TRUE(questionTexts.contains(
        QStringLiteral("1 uni-file, 1 texture, 1 preview image and 1 surface file will be deleted.")))
        << questionTexts.join('|').toStdString();
    EXPECT_EQ(questionButtons, QStringList({ "&Yes", "&No" }));
    EXPECT_EQ(statusTexts,
        QStringList({ "Searching for uni-files ...", "Deleting uni-file ...", "Deleting textures ...",
            "Deleting preview image ...", "Deleting surface file ...", "Deleting registry keys ...", "OK" }));
    for (const fs::path& file : SampleHost::FilesRemovedWith(uhr))
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(uhr.ScriptFile));
    EXPECT_EQ(Lines(*Child<QComboBox>("GadgetCombo")),
        QStringList({ QString::fromUtf8("Kinderstühle"), "Lampe", QString::fromUtf8("Vase Übergröße") }));
    EXPECT_EQ(MainForm->GadgetCount(), 3);
    EXPECT_EQ(MainForm->FurnitureCount(), 7);
}

// The question's plan of an item whose one script file holds a block of many references:
// the window handles its events while that one file is parsed, not only between files.
TEST_F(DeletionTest, ThePlanOfOneHugeScriptFileKeepsTheWindowHandlingEvents)
{
    // The installation is changed before the windows exist, so the program reads the large script
    // from its start.
    Start("en_US.UTF-8", {}, [](const SampleHost::TSampleHost& planted) {
        const auto& uhr = SampleHost::FindItem(planted, "Uhr");
        // With the other entries of the import folder gone, events handled during the plan cannot
        // be credited to a step from one script file to the next.
        for (const auto& entry : fs::directory_iterator(planted.ImportDir))
            if (entry.path() != uhr.ScriptFile)
                fs::remove_all(entry.path());
        std::string script = TestSupport::ReadAll(uhr.ScriptFile);
        std::string references;
        // The amount is tied to kProgressEvery, so the block stays several times larger than that
        // constant if it changes. The names repeat from s0 to s99.
        for (int i = 0; i < 4 * Removal::kProgressEvery; ++i)
            references += "__furntex(\"\"),\"s" + std::to_string(i % 100) + "\",0);\r\n";
        // Finds the line that holds the first "function" and inserts after its line end, which
        // puts the references inside the block's body and not before its header.
        script.insert(script.find('\n', script.find("function")) + 1, references);
        std::ofstream(uhr.ScriptFile, std::ios::binary | std::ios::trunc) << script;
    });
    MainForm->show();
    // Counted while the window is busy with the plan, before the question is shown.
    int handledWhilePlanning = 0;
    auto* tick = new QTimer(&context);
    // A timer with interval 0 fires when the event loop gets a turn, so its count tells whether
    // the planning code let the loop run.
    tick->setInterval(0);
    QObject::connect(tick, &QTimer::timeout, tick, [&handledWhilePlanning] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // The wait cursor marks the planning, and the test for a modal widget leaves out the time
        // the question is open, when the dialog's own loop would raise the count without proving
        // anything.
        if (cursor && cursor->shape() == Qt::WaitCursor && !QApplication::activeModalWidget())
            ++handledWhilePlanning;
    });
    tick->start();

    // Declined, so no deletion follows whose own busy time would add to the count.
    Delete("GadgetCombo", "DelGadgetKnopf", 2, "NeinKnopf"); // Uhr \ Wand

    // One turn is enough as proof; how many there are depends on the machine's speed.
    EXPECT_GT(handledWhilePlanning, 0);
    // The added references must not change the summary: it still counts one texture, as for the
    // untouched sample.
    EXPECT_TRUE(questionTexts.contains(
        QStringLiteral("1 uni-file, 1 texture, 1 preview image and 1 surface file will be deleted.")))
        << questionTexts.join('|').toStdString();
}

TEST_F(DeletionTest, AnsweringNeinChangesNothingAndShowsNoStatusPanel)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    const auto& tisch = SampleHost::FindItem(host, "Tisch01:2");
    const std::string hiveBefore = TestSupport::ReadAll(host.UserHive);
    const std::string scriptBefore = TestSupport::ReadAll(tisch.ScriptFile);

    Delete("FurnCombo", "DelMoebelKnopf", 6, "NeinKnopf");

    // The watcher ran through the whole click, so this covers a panel that was shown and hidden
    // again before the click returned.
    EXPECT_FALSE(panelSeen);
    EXPECT_EQ(TestSupport::ReadAll(host.UserHive), hiveBefore);
    EXPECT_EQ(TestSupport::ReadAll(tisch.ScriptFile), scriptBefore);
    for (const auto& asset : tisch.Assets)
        EXPECT_TRUE(fs::exists(asset.HostPath)) << asset.HostPath;
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->count(), 7);
    // The selection stays on the line the user picked; a deletion that goes through puts it back
    // to 0.
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->currentIndex(), 6);
    EXPECT_TRUE(MainForm->isEnabled());
}

TEST_F(DeletionTest, EnterAtTheQuestionAnswersNeinBecauseThatButtonHasTheFocus)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    const std::string hiveBefore = TestSupport::ReadAll(host.UserHive);

    // No button is named here: the handler sends Return to the focused widget, and that must turn
    // out to be the one for "Nein".
    Delete("FurnCombo", "DelMoebelKnopf", 6, kEnterKey);

    EXPECT_EQ(questionFocus, QStringLiteral("NeinKnopf"));
    EXPECT_FALSE(panelSeen);
    EXPECT_EQ(TestSupport::ReadAll(host.UserHive), hiveBefore);
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->count(), 7);
}

TEST_F(DeletionTest, ScriptFileThatCannotBeDeletedIsReportedAndNothingElseIsDeleted)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    const auto& uhr = SampleHost::FindItem(host, "Uhr");
    // With a single block the script has to be deleted and not rewritten, which is the step this
    // test makes fail.
    ASSERT_TRUE(uhr.SoleBlock);
    ::chmod(uhr.ScriptFile.c_str(), S_IRUSR | S_IRGRP | S_IROTH); // read-only: its deletion fails
    const std::string hiveBefore = TestSupport::ReadAll(host.UserHive);
    const QStringList linesBefore = Lines(*Child<QComboBox>("GadgetCombo"));

    QString messageTitle;
    QStringList messageTexts;
    bool errorPicture = false;
    // The lambda may take the local variables by reference, because Delete returns after the
    // message is closed.
    Delete("GadgetCombo", "DelGadgetKnopf", 2, "JaKnopf", [&](QWidget& message) {
        EXPECT_EQ(&message, static_cast<QWidget*>(Meldungsfenster));
        messageTitle = message.windowTitle();
        for (const QLabel* label : message.findChildren<QLabel*>())
            if (!label->text().trimmed().isEmpty())
                messageTexts << label->text();
        const auto* picture = message.findChild<QLabel*>(QStringLiteral("fehlerbild"));
        // Has to be read while the dialog is open: a child of a closed dialog is no longer
        // visible.
        errorPicture = picture && picture->isVisible();
        TestSupport::ClickButton(message, "OKKnopf");
    });

    EXPECT_EQ(messageTitle, QStringLiteral("Zorvik"));
    EXPECT_TRUE(messageTexts.contains(QString::fromUtf8("Der Gegenstand konnte nicht gelöscht werden.")))
        << messageTexts.join('|').toStdString();
    EXPECT_TRUE(errorPicture);
    // The script is the first thing a run changes. Its failure ends the list after two steps, so
    // textures, pictures and the registry value are not reached.
    EXPECT_EQ(statusTexts,
        QStringList({ "Suche Uni-Datei ...", QString::fromUtf8("Lösche Uni-Datei ..."), "Fehler" }));
    EXPECT_TRUE(busySeen);

    EXPECT_TRUE(fs::exists(uhr.ScriptFile));
    for (const auto& asset : uhr.Assets)
        EXPECT_TRUE(fs::exists(asset.HostPath)) << asset.HostPath;
    EXPECT_EQ(TestSupport::ReadAll(host.UserHive), hiveBefore);
    EXPECT_EQ(Lines(*Child<QComboBox>("GadgetCombo")), linesBefore);
    // Nothing was deleted, so the selection stays at 2 and the user can try the same item again.
    EXPECT_EQ(Child<QComboBox>("GadgetCombo")->currentIndex(), 2);
    EXPECT_EQ(MainForm->GadgetCount(), 4);

    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Child<QFrame>("StatusPanel")->isVisible());
    EXPECT_TRUE(MainForm->isEnabled());
}

// A failure the platform raises during the run is put back from the run's bundle and
// reported in the message dialog (error picture), with the file and the reason and that
// nothing was changed; then "Fehler", and the busy state ends.
TEST_F(DeletionTest, ARaisedFailureIsPutBackAndReportedWithTheFileAndTheReason)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    // A candidate script file that cannot be read: the scan raises.
    fs::create_symlink(host.ImportDir / "fehlt", host.ImportDir / "Ostrel{Kaputt}.uni");
    // Taken after the link is planted, so the link belongs to the expected state and a difference
    // can come from the run alone.
    const auto before = TestSupport::SnapshotTree(host.Root);
    const std::string hiveBefore = TestSupport::ReadAll(host.UserHive);

    QStringList messageTexts;
    bool busyWhileMessageShown = false;
    Delete("FurnCombo", "DelMoebelKnopf", 6, "JaKnopf", [&](QWidget& message) {
        EXPECT_EQ(&message, static_cast<QWidget*>(Meldungsfenster));
        for (const QLabel* label : message.findChildren<QLabel*>())
            messageTexts << label->text();
        // The window must still be disabled here: the busy state ends after the user has closed
        // the message, not before it is shown.
        busyWhileMessageShown = !MainForm->isEnabled();
        TestSupport::ClickButton(message, "OKKnopf");
    });

    const QString shown = messageTexts.join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("Ostrel{Kaputt}.uni"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Es wurde nichts ge\xc3\xa4ndert"))) << shown.toStdString();
    EXPECT_TRUE(busyWhileMessageShown);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Fehler")));
    // FirstDifference gives an empty text for equal trees, so the whole prefix is compared and not
    // just the files of this item.
    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");
    EXPECT_EQ(TestSupport::ReadAll(host.UserHive), hiveBefore);
    EXPECT_EQ(MainForm->FurnitureCount(), 7);
    EXPECT_EQ(Child<QComboBox>("FurnCombo")->count(), 7);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
}

// A planner started while the question is open, seen through $TMPDIR (where a sandboxed or
// PAM-configured Wine puts its server folder): "Ja" is answered, the run stops with the
// running message before anything changes.
TEST_F(DeletionTest, APlannerStartedDuringTheQuestionStopsTheRunBeforeAnyChange)
{
    // Copied into a string, because the pointer from getenv may not survive the setenv below. An
    // empty optional remembers that the variable was not set, which differs from set but empty.
    const std::optional<std::string> oldTmpDir
        = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    const auto tmpDir = temp.Path() / "user-tmp";
    fs::create_directories(tmpDir);
    // Set before Start, so the program looks into this folder from its first check on.
    setenv("TMPDIR", tmpDir.c_str(), 1);
    Start("de_DE.UTF-8");
    MainForm->show();
    const auto& uhr = SampleHost::FindItem(host, "Uhr");
    const std::string hiveBefore = TestSupport::ReadAll(host.UserHive);
    // For user 1000 this is user-tmp/.wine-1000/ followed by the folder name that belongs to this
    // prefix.
    const auto server
        = tmpDir / (".wine-" + std::to_string(::getuid())) / TestSupport::ServerFolderFor(host.Root);
    fs::create_directories(server);
    temp.Write(server / "socket", "");

    // Declared outside the handler so that the lock is still held when the run checks for a
    // running planner, after the handler has returned.
    std::unique_ptr<TestSupport::TFakeWineServer> lockHolder;
    QStringList messageTexts;
    auto* list = Child<QComboBox>("GadgetCombo");
    list->setCurrentIndex(2);
    // Delete is not used here, because the server has to appear between the opening of the
    // question and its answer.
    TestSupport::WhenModalShown(context, [&](QWidget& question) {
        // The lock is taken now and not earlier: the check before the question must find the
        // prefix free, and the one after "Ja" must find it in use.
        lockHolder = std::make_unique<TestSupport::TFakeWineServer>(std::nullopt, server / "lock");
        ASSERT_TRUE(lockHolder->Ready());
        TestSupport::WhenModalShown(context, [&](QWidget& message) {
            for (const QLabel* label : message.findChildren<QLabel*>())
                if (!label->text().trimmed().isEmpty())
                    messageTexts << label->text();
            TestSupport::ClickButton(message, "OKKnopf");
        });
        TestSupport::ClickButton(question, "JaKnopf");
    });
    WatchRun();
    Child<QPushButton>("DelGadgetKnopf")->click();
    // The variable belongs to the whole test process, so later tests would otherwise look for
    // servers in this test's folder.
    if (oldTmpDir)
        setenv("TMPDIR", oldTmpDir->c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_TRUE(
        messageTexts.contains(QString::fromUtf8("Plansmith läuft noch. Bitte beenden Sie Plansmith und "
                                                "versuchen Sie es dann erneut.")))
        << messageTexts.join('|').toStdString();
    // The run was stopped before its first step, since even the search for the script would have
    // shown the panel.
    EXPECT_FALSE(panelSeen);
    EXPECT_TRUE(fs::exists(uhr.ScriptFile));
    for (const auto& asset : uhr.Assets)
        EXPECT_TRUE(fs::exists(asset.HostPath)) << asset.HostPath;
    EXPECT_EQ(TestSupport::ReadAll(host.UserHive), hiveBefore);
    EXPECT_EQ(MainForm->GadgetCount(), 4);
    EXPECT_TRUE(MainForm->isEnabled());
}

// A deletion through the window keeps a restore bundle; restoring it through the library
// brings the whole prefix back.
TEST_F(DeletionTest, ADeletionThroughTheWindowIsPutBackWholeFromItsBundle)
{
    Start("de_DE.UTF-8");
    MainForm->show();
    const auto before = TestSupport::SnapshotTree(host.Root);
    Delete("FurnCombo", "DelMoebelKnopf", 6, "JaKnopf"); // Tisch, beside other blocks
    EXPECT_EQ(MainForm->FurnitureCount(), 6);
    // Proves that the deletion changed the prefix; without this, the final comparison would also
    // pass if neither deletion nor restore did anything.
    EXPECT_NE(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");

    const auto bundles = Removal::ListBundles(Removal::DefaultBundleRoot());
    // The fixture points XDG_DATA_HOME below the test's folder, so this is the deletion's own
    // bundle and the user's data is not touched.
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_EQ(bundles.front().Dir.parent_path(), temp.Path() / "data" / "zorvik" / "deleted");
    EXPECT_EQ(bundles.front().Manifest.State, Removal::TBundleState::Complete);
    EXPECT_EQ(bundles.front().Manifest.DisplayText, "Tisch");
    const Removal::TRestoreResult result = Removal::RestoreBundle(bundles.front().Dir);
    ASSERT_TRUE(result.Restored) << Removal::DescribeConflicts(result.Conflicts);
    // Equal snapshots mean that script, assets and hive are all back, not just the files the
    // bundle lists.
    EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");
}

// A deletion cut off before its registry step: one picture moved into the bundle, the
// value gone, the bundle still "started".
// A file below drive_c as a deletion records it: through the prefix's drive link.
std::filesystem::path ThroughDriveC(const std::filesystem::path& prefix, const std::filesystem::path& file)
{
    // A file <prefix>/drive_c/a/b.jpg becomes <prefix>/dosdevices/c:/a/b.jpg: the same file,
    // reached by the path a deletion would have recorded.
    return prefix / "dosdevices" / "c:" / file.lexically_relative(prefix / "drive_c");
}

// One row of the test table. Undone is the expected outcome, not an input: "Ja" with a conflict
// leaves it false, just as "Nein" does.
struct TInterruptedCase {
    const char* Name;
    const char* Answer;
    bool Undone;
    bool Conflict = false; // another file took the picture's place meanwhile
    bool Restoring = false; // a restore of the deletion was cut off, not the deletion
};

// Builds the cut-off state with the journal itself instead of stopping a real run: a picture is
// moved away, the registry value is removed, and the bundle is not marked complete. This happens
// before the windows exist, so the program finds it as after a crash.
class InterruptedDeletionTest : public TAppFixture, public ::testing::WithParamInterface<TInterruptedCase> {
protected:
    void BeforeWindows() override
    {
        const auto& uhr = SampleHost::FindItem(host, "Uhr");
        // Taken while the prefix is still whole; a successful undo has to come back to exactly
        // this.
        before = TestSupport::SnapshotTree(host.Root);
        const Platform::TFileSystem disk { Platform::TWinePrefix(host.Root) };
        Removal::TBundleManifest head;
        head.Prefix = host.Root;
        head.Kind = Removal::TItemKind::Gadget;
        head.ValueName = uhr.ValueName;
        head.DisplayText = uhr.DisplayText;
        head.BlockName = uhr.BlockName;
        const Removal::TRestoreJournal journal(disk, Removal::DefaultBundleRoot(), head);
        ASSERT_FALSE(uhr.Assets.empty());
        Platform::TFileRemoval picture;
        // The first asset stands for all of them; the script and the other assets stay in place,
        // as in a run that got only part of the way.
        picture.HostPath = ThroughDriveC(host.Root, uhr.Assets.front().HostPath);
        picture.EntryName = picture.HostPath.string();
        ASSERT_TRUE(journal.RemoveFile(picture));
        if (GetParam().Conflict)
            temp.Write(picture.HostPath, "another picture");
        // Must really have removed something: the tests rely on the window starting with three
        // gadgets, not four.
        ASSERT_EQ(
            journal.DeleteRegistryValue(Host::kGadgetsKey, uhr.ValueName), Platform::TValueRemoval::Removed);
        bundle = journal.BundleDir();
        displayText = uhr.DisplayText;
        // The bundle's content is the same in both situations; the state in its manifest alone
        // tells a cut-off restore from a cut-off deletion.
        if (GetParam().Restoring)
            Removal::MarkBundle(bundle, Removal::TBundleState::Restoring);
    }

    TestSupport::TTreeSnapshot before;
    std::filesystem::path bundle;
    std::string displayText;
};

TEST_P(InterruptedDeletionTest, IsOfferedBackAtTheFirstActivation)
{
    Start("de_DE.UTF-8");
    // The windows exist but are not shown yet, so the question is still to come and the list lacks
    // the gadget whose value is gone.
    EXPECT_EQ(MainForm->GadgetCount(), 3);
    QStringList questionTexts;
    QStringList messageTexts;
    QString focus;
    // Registered before show, because the question opens from the event loop once the window is
    // active.
    AppTest::WhenModalShown(context, [&](QWidget& question) {
        for (const QLabel* label : question.findChildren<QLabel*>())
            if (!label->text().trimmed().isEmpty())
                questionTexts << label->text();
        if (QWidget* focused = question.focusWidget())
            focus = focused->objectName();
        // A conflict is reported; a "Nein" is told where the way back is.
        if (GetParam().Conflict || !GetParam().Undone)
            AppTest::WhenModalShown(context, [&](QWidget& message) {
                for (const QLabel* label : message.findChildren<QLabel*>())
                    if (!label->text().trimmed().isEmpty())
                        messageTexts << label->text();
                AppTest::ClickButton(message, "OKKnopf");
            });
        AppTest::ClickButton(question, GetParam().Answer);
    });
    MainForm->show();
    // Here no click blocks until the dialogs are done, so the test has to turn the event loop
    // itself and wait for the handler to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !questionTexts.isEmpty(); }, 2000));
    // The answer's work is done when its message is shown, or, for an undo that went
    // through, when the list is read again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (GetParam().Conflict || !GetParam().Undone)
                return !messageTexts.isEmpty();
            // Both are needed: the bundle can be marked restored a moment before the list is read
            // again, and the checks below look at both.
            return Removal::LoadManifest(bundle).State == Removal::TBundleState::Restored
                && MainForm->GadgetCount() == 4;
        },
        2000));

    // The question names what was cut off: a deletion is offered to be undone, a restore to be
    // completed.
    const QString expected = GetParam().Restoring
        ? QString::fromUtf8("Das Wiederherstellen von „") + Platform::ToQString(displayText)
            + QString::fromUtf8("“ wurde unterbrochen. Soll es jetzt abgeschlossen werden?")
        : QString::fromUtf8("Das Löschen von „") + Platform::ToQString(displayText)
            + QString::fromUtf8("“ wurde unterbrochen. Soll es rückgängig gemacht werden?");
    EXPECT_TRUE(questionTexts.contains(expected)) << questionTexts.join('|').toStdString();
    EXPECT_EQ(focus, QStringLiteral("NeinKnopf"));
    const auto state = Removal::LoadManifest(bundle).State;
    if (GetParam().Conflict) {
        EXPECT_TRUE(
            messageTexts.join('|').contains(QString::fromUtf8("kann nicht rückgängig gemacht werden")))
            << messageTexts.join('|').toStdString();
        // The message has to name the file that is in the way, so the user can find it.
        EXPECT_TRUE(messageTexts.join('|').contains(QString::fromStdString(
            SampleHost::FindItem(host, "Uhr").Assets.front().HostPath.filename().string())))
            << messageTexts.join('|').toStdString();
        // A refused undo leaves the bundle's state as it was.
        EXPECT_EQ(state, Removal::TBundleState::Started) << "offered again at the next start";
        EXPECT_EQ(MainForm->GadgetCount(), 3);
    } else if (GetParam().Undone) {
        EXPECT_EQ(state, Removal::TBundleState::Restored);
        // The snapshot is from before the journal touched the prefix, so picture and registry
        // value must both be back.
        EXPECT_EQ(TestSupport::FirstDifference(before, TestSupport::SnapshotTree(host.Root)), "");
        EXPECT_EQ(MainForm->GadgetCount(), 4);
        EXPECT_EQ(Child<QComboBox>("GadgetCombo")->count(), 4);
    } else {
        // "Nein" keeps the way back: the bundle stays restorable and the user is told where.
        EXPECT_EQ(messageTexts.join('|'),
            QString::fromUtf8("Das Löschen von „") + Platform::ToQString(displayText)
                + QString::fromUtf8("“ kann später über „Wiederherstellen…“ rückgängig gemacht werden."));
        // Declining does not move the bundle to another state, so whichever of the two operations
        // was cut off can still be told later.
        EXPECT_EQ(
            state, GetParam().Restoring ? Removal::TBundleState::Restoring : Removal::TBundleState::Started);
        EXPECT_EQ(MainForm->GadgetCount(), 3);
    }
}

// The values are Name, Answer, Undone, Conflict and Restoring, and those left out are false. Name
// becomes part of the test's name, where GoogleTest takes letters and digits but no blanks.
INSTANTIATE_TEST_SUITE_P(Answers, InterruptedDeletionTest,
    ::testing::Values(TInterruptedCase { "Ja", "JaKnopf", true },
        TInterruptedCase { "Nein", "NeinKnopf", false },
        TInterruptedCase { "JaWithAConflict", "JaKnopf", false, true },
        TInterruptedCase { "RestoringJa", "JaKnopf", true, false, true },
        TInterruptedCase { "RestoringNein", "NeinKnopf", false, false, true }),
    [](const auto& info) { return std::string(info.param.Name); });

// An interrupted deletion whose display text holds "|" and whose undo meets more conflicts
// than the message has lines: the question keeps the text on its line, the message ends
// with how many conflicts it could not show.
class InterruptedWithManyConflictsTest : public TAppFixture {
protected:
    void BeforeWindows() override
    {
        const auto& uhr = SampleHost::FindItem(host, "Uhr");
        ASSERT_FALSE(uhr.Assets.empty());
        // The extra pictures go beside a real asset of the gadget, in a folder that exists in the
        // sample.
        const auto folder = ThroughDriveC(host.Root, uhr.Assets.front().HostPath).parent_path();
        Removal::TBundleManifest head;
        head.Prefix = host.Root;
        head.Kind = Removal::TItemKind::Gadget;
        head.ValueName = uhr.ValueName;
        // Holds a "|" and something that looks like a tag, both of which must reach the user as
        // plain characters on one line.
        head.DisplayText = "Uhr|<b>Wand";
        head.BlockName = uhr.BlockName;
        const Platform::TFileSystem disk { Platform::TWinePrefix(host.Root) };
        const Removal::TRestoreJournal journal(disk, Removal::DefaultBundleRoot(), head);
        // Each of the twelve files is moved into the bundle and then replaced by a new one at the
        // same path, which gives twelve conflicts. The registry value is left alone.
        for (int i = 0; i < 12; ++i) {
            Platform::TFileRemoval picture;
            picture.HostPath = temp.Write(folder / ("extra" + std::to_string(i) + ".jpg"), "old");
            picture.EntryName = picture.HostPath.string();
            ASSERT_TRUE(journal.RemoveFile(picture));
            temp.Write(picture.HostPath, "new");
        }
    }
};

TEST_F(InterruptedWithManyConflictsTest, KeepsTheTextOnItsLineAndCountsWhatItCannotShow)
{
    Start("en_US.UTF-8");
    QStringList questionTexts;
    QStringList messageTexts;
    AppTest::WhenModalShown(context, [&](QWidget& question) {
        for (const QLabel* label : question.findChildren<QLabel*>())
            if (!label->text().trimmed().isEmpty())
                questionTexts << label->text();
        // Registered from within the question, because the message follows its answer without
        // returning to the test.
        AppTest::WhenModalShown(context, [&](QWidget& message) {
            for (const QLabel* label : message.findChildren<QLabel*>())
                if (!label->text().trimmed().isEmpty())
                    messageTexts << label->text();
            AppTest::ClickButton(message, "OKKnopf");
        });
        AppTest::ClickButton(question, "JaKnopf");
    });
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messageTexts.isEmpty(); }, 3000));

    // The "|" is shown as the broken bar U+00A6 so that it does not split the text, while "<b>"
    // appears as written and makes nothing bold.
    EXPECT_TRUE(questionTexts.contains(
        QString::fromUtf8("Deleting \"Uhr\u00a6<b>Wand\" was interrupted. Do you want to undo it?")))
        << questionTexts.join('|').toStdString();
    // Ten labels are the heading, eight conflicts and the closing line: of twelve conflicts four
    // are not shown, hence "(+4)".
    ASSERT_EQ(messageTexts.size(), 10) << messageTexts.join('|').toStdString();
    EXPECT_EQ(messageTexts.front(), QStringLiteral("The deletion cannot be undone:"));
    EXPECT_EQ(messageTexts.back(), QString::fromUtf8("\u2026 (+4)"));
}

} // namespace
