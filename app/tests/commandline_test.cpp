// SPDX-License-Identifier: MIT
// zorvik's command line: the parse as a table, and the program run as a process for the
// cases that end before any window (help, version, usage errors).

#include "commandline.h"

#include "fakehome.h"
#include "samplehost.h"
#include "tempdir.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace CommandLine;

namespace {

TEST(CommandLineParse, OptionsTheProgramAndQtTake)
{
    struct TCase {
        QStringList Arguments;
        TAction Action;
        std::optional<std::string> Prefix;
    };
    using enum TAction;
    const TCase cases[] = {
        { {}, Run, std::nullopt },
        { { "--prefix", "/p/a" }, Run, "/p/a" },
        { { "--prefix=/p/b" }, Run, "/p/b" },
        { { "-prefix", "/p/c" }, Run, "/p/c" },
        { { "--prefix", "/p/R\xc3\xa4ume" }, Run, "/p/R\xc3\xa4ume" },
        // Qt's own options pass, with their values, in each of the forms Qt takes.
        { { "-style", "fusion", "--prefix", "/p" }, Run, "/p" },
        { { "-style=fusion" }, Run, std::nullopt },
        { { "--style", "fusion", "-reverse", "-platform", "offscreen", "-widgetcount" }, Run, std::nullopt },
        { { "-stylesheet", "a.qss", "-qwindowtitle", "T", "-geometry", "100x100+0+0" }, Run, std::nullopt },
        { { "--help" }, Help, std::nullopt },
        { { "-h" }, Help, std::nullopt },
        { { "--help-all" }, Help, std::nullopt },
        { { "--version" }, Version, std::nullopt },
        { { "-v" }, Version, std::nullopt },
        { { "--bogus" }, Error, std::nullopt },
        { { "-x" }, Error, std::nullopt },
        { { "--prefix" }, Error, std::nullopt },
        { { "--prefix=" }, Error, std::nullopt },
        { { "-style" }, Error, std::nullopt },
        { { "/some/folder" }, Error, std::nullopt },
    };
    for (const TCase& c : cases) {
        const TOptions options = Parse(QStringList { "zorvik" } + c.Arguments);
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        EXPECT_EQ(options.Action, c.Action) << options.Text.toStdString();
        EXPECT_EQ(options.Prefix, c.Prefix);
    }
}

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The program in an empty home (or the one given), with no display and no Qt platform
// chosen unless extra says otherwise: anything that tried to open a window would fail to
// start or never end.
TRun RunZorvik(
    const QStringList& arguments, const std::filesystem::path& homeDir = {}, const QStringList& extra = {})
{
    TestSupport::TTempDir emptyHome;
    const std::filesystem::path home = homeDir.empty() ? emptyHome.Path() : homeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEPREFIX", "XDG_DATA_HOME",
             "XDG_CONFIG_HOME", "ZORVIK_SCREENSHOT" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    for (const QString& pair : extra) {
        const qsizetype eq = pair.indexOf('=');
        environment.insert(pair.left(eq), pair.mid(eq + 1));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZORVIK_BINARY), arguments);
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(ZorvikProcess, HelpAndVersionPrintAndEndWithoutAWindow)
{
    const TRun help = RunZorvik({ "--help" });
    EXPECT_EQ(help.ExitCode, 0) << help.Err.toStdString();
    EXPECT_TRUE(help.Out.startsWith("Usage: zorvik [options]")) << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains("--prefix <DIR>"));
    EXPECT_TRUE(help.Out.contains("WINEPREFIX"));
    EXPECT_FALSE(help.Out.contains("-platformtheme")); // Qt's options stay Qt's

    const TRun helpAll = RunZorvik({ "--help-all" });
    EXPECT_EQ(helpAll.ExitCode, 0);
    EXPECT_TRUE(helpAll.Out.contains("\n  -style <value>\n")) << helpAll.Out.toStdString();
    EXPECT_TRUE(helpAll.Out.contains("\n  -reverse\n"));

    const TRun version = RunZorvik({ "--version", "-style", "fusion" });
    EXPECT_EQ(version.ExitCode, 0) << version.Err.toStdString();
    EXPECT_EQ(version.Out, QStringLiteral("zorvik " ZORVIK_VERSION "\n"));
    EXPECT_TRUE(version.Err.isEmpty()) << version.Err.toStdString();
}

TEST(ZorvikProcess, AnUnknownOptionOrArgumentIsAUsageError)
{
    for (const QStringList& arguments : { QStringList { "--bogus" }, QStringList { "stray" },
             QStringList { "--prefix" }, QStringList { "-style", "fusion", "--nope" } }) {
        const TRun run = RunZorvik(arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
        EXPECT_TRUE(run.Err.startsWith("zorvik: ")) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("--help"));
    }
}

// The whole start through main: without WINEPREFIX the one prefix found holding the
// planner opens, and --prefix comes before WINEPREFIX. The window's screenshot mode ends
// each run with a picture of the main window: the same prefix gives the same picture, and
// a prefix without the planner (empty lists) another one.
TEST(ZorvikProcess, StartsOnThePrefixTheRuleNames)
{
    FakeHome::THome home;
    const auto bottle = SampleHost::WriteSampleHost(home.Root() / ".local/share/bottles/bottles/planner");
    const QString wine = QString::fromStdString(home.Prefix(".wine", false).string());
    const auto shotOf = [&](const QStringList& arguments, const QStringList& extra) {
        const QString shot = QString::fromStdString((home.Root() / "shot.png").string());
        QFile::remove(shot);
        const TRun run = RunZorvik(arguments, home.Root(),
            extra + QStringList { "QT_QPA_PLATFORM=offscreen", "ZORVIK_SCREENSHOT=" + shot });
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        return QImage(shot);
    };

    const QImage discovered = shotOf({}, {});
    const QImage fromEnvironment = shotOf({}, { "WINEPREFIX=" + wine });
    const QImage given
        = shotOf({ "--prefix", QString::fromStdString(bottle.Root.string()) }, { "WINEPREFIX=" + wine });
    ASSERT_FALSE(discovered.isNull());
    ASSERT_FALSE(fromEnvironment.isNull());
    EXPECT_EQ(given, discovered);
    EXPECT_NE(fromEnvironment, discovered);
}

} // namespace
