// SPDX-License-Identifier: MIT
// Display texts from the registry as the window shows them: control characters written out,
// blank, empty and shared captions told apart by the value name, and a caption far longer
// than the screen cut in its middle so that the question stays on the screen.

#include "apptestsupport.h"

#include "guardedcall.h"
#include "tmoebelitem.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <stdexcept>
#include <string>

using AppTest::TAppFixture;

namespace {

const std::string kLongText(5000, 'W');

using AppTest::AddFurnitureValues;

class NamesTest : public TAppFixture {
protected:
    void StartWithOddNames()
    {
        Start("de_DE.UTF-8", {}, [](const SampleHost::TSampleHost& planted) {
            AddFurnitureValues(planted,
                "\"Leer\"=\"\"\n\"Blank\"=\"   \"\n\"Gleich1\"=\"Gleich\"\n\"Gleich2\"=\"Gleich\"\n"
                "\"Ctl\"=\"Ctl\\x0001A\\tB\\rC\\nD\"\n\"Lang\"=\""
                    + kLongText + "\"\n");
        });
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }

    // The row of the line whose item has the value name.
    int RowOf(const char* valueName)
    {
        auto* combo = Child<QComboBox>("FurnCombo");
        for (int row = 0; row < combo->count(); ++row)
            if (MainForm->ItemAt(*combo, row)->ValueName() == valueName)
                return row;
        ADD_FAILURE() << valueName;
        return -1;
    }

    // The question the delete button asks for the line, answered "Nein": its visible
    // lines, its bold line, and its frame on the screen.
    struct TQuestion {
        QStringList Lines;
        QString Bold;
        QRect Frame;
        QRect Buttons;
        QString Description;
        QStringList ToolTips;
    };
    TQuestion Ask(int row)
    {
        auto* combo = Child<QComboBox>("FurnCombo");
        combo->setCurrentIndex(row);
        TQuestion seen;
        TestSupport::WhenModalShown(context, [&seen](QWidget& question) {
            for (const QLabel* label : question.findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().trimmed().isEmpty())
                    continue;
                seen.Lines << label->text();
                if (label->font().bold())
                    seen.Bold = label->text();
                if (!label->toolTip().isEmpty())
                    seen.ToolTips << label->toolTip();
            }
            seen.Frame = question.frameGeometry();
            for (const char* name : { "JaKnopf", "NeinKnopf" }) {
                auto* button = TestSupport::Child<QPushButton>(question, name);
                seen.Buttons |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            }
            seen.Description = question.accessibleDescription();
            TestSupport::ClickButton(question, "NeinKnopf");
        });
        Child<QPushButton>("DelMoebelKnopf")->click();
        return seen;
    }
};

struct LineCase {
    const char* valueName;
    const char* caption; // UTF-8
    const char* tip; // tooltip and accessible name; "" for none
    const char* bold; // the question's bold line
};

class NamesLineTest : public NamesTest, public ::testing::WithParamInterface<LineCase> { };

TEST_P(NamesLineTest, TheLineAndTheQuestionShowTheNameSafelyAndTellItApart)
{
    const LineCase& c = GetParam();
    StartWithOddNames();
    const int row = RowOf(c.valueName);
    ASSERT_GE(row, 0);
    const QModelIndex line = Child<QComboBox>("FurnCombo")->model()->index(row, 0);
    EXPECT_EQ(line.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.caption));
    EXPECT_EQ(line.data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.tip));
    EXPECT_EQ(line.data(Qt::AccessibleTextRole).toString(), QString::fromUtf8(c.tip));
    const TQuestion question = Ask(row);
    EXPECT_EQ(question.Bold, QString::fromUtf8(c.bold)) << question.Lines.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, NamesLineTest,
    ::testing::Values(LineCase { "Tisch01:2", "Tisch", "", "\"Tisch\"" },
        LineCase { "Gleich2", "Gleich", "\"Gleich\" [Gleich2]", "\"Gleich\" [Gleich2]" },
        LineCase { "Leer", "", "\"\" [Leer]", "\"\" [Leer]" },
        LineCase { "Blank", "   ", "\"   \" [Blank]", "\"   \" [Blank]" },
        // Written out as the command line shows it: never a line break or a gap.
        LineCase { "Ctl", "Ctl\\x01A\\tB\\rC\\nD", "", "\"Ctl\\x01A\\tB\\rC\\nD\"" }),
    [](const auto& info) { return std::string(info.param.valueName).substr(0, 6); });

TEST_F(NamesTest, AQuestionAboutAVeryLongNameStaysOnTheScreen)
{
    StartWithOddNames();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const TQuestion question = Ask(RowOf("Lang"));
    EXPECT_LE(question.Frame.width(), screen.width());
    EXPECT_TRUE(screen.contains(question.Frame)) << question.Frame.x() << "," << question.Frame.width();
    EXPECT_TRUE(screen.contains(question.Buttons));
    // Cut in the middle; the whole name in the tooltip and in the dialog's description.
    EXPECT_TRUE(question.Bold.startsWith(QStringLiteral("\"WWW")));
    EXPECT_TRUE(question.Bold.endsWith(QStringLiteral("WWW\"")));
    EXPECT_TRUE(question.Bold.contains(QChar(0x2026)));
    const QString whole = QStringLiteral("\"") + QString::fromStdString(kLongText) + QStringLiteral("\"");
    EXPECT_TRUE(question.ToolTips.contains(whole));
    EXPECT_TRUE(question.Description.contains(whole));
}

TEST_F(NamesTest, TheHistoryOfAVeryLongNameStaysOnTheScreen)
{
    StartWithOddNames();
    auto* combo = Child<QComboBox>("FurnCombo");
    const int before = combo->count();
    combo->setCurrentIndex(RowOf("Lang"));
    TestSupport::WhenModalShown(
        context, [](QWidget& question) { TestSupport::ClickButton(question, "JaKnopf"); });
    Child<QPushButton>("DelMoebelKnopf")->click();
    ASSERT_EQ(combo->count(), before - 1);

    QRect frame;
    TestSupport::WhenModalShown(context, [&frame](QWidget& history) {
        frame = history.frameGeometry();
        TestSupport::ClickButton(history, "SchliessenKnopf");
    });
    MainForm->RestoreKnopfClick();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(frame.isEmpty());
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.width();
}

// A long path in a failure once showed "C:" on a line of its own and cut before the file.
TEST_F(NamesTest, TheErrorBoxKeepsALongPathOnTheScreenWithItsFileName)
{
    Start("de_DE.UTF-8");
    std::string path = "C:";
    while (path.size() < 1000)
        path += "\\Ordner";
    path += "\\Ostrel{Sessel}.uni: Zugriff verweigert";
    QString shown;
    QString tip;
    QRect frame;
    TestSupport::WhenModalShown(context, [&](QWidget& box) {
        for (const QLabel* label : box.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("C:")))
                shown = label->text();
        tip = box.toolTip();
        frame = box.frameGeometry();
        static_cast<QMessageBox&>(box).accept();
    });
    Guarded::ShowStandardError(MainForm, std::runtime_error(path));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.width();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("C:\\Ordner"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Ostrel{Sessel}.uni: Zugriff verweigert")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(tip, QString::fromStdString(path));
}

} // namespace
