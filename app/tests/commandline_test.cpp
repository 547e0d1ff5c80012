// SPDX-License-Identifier: MIT
// zorvik's command line: the parse as a table, and the program run as a process for the
// cases that end before any window (help, version, usage errors).

#include "commandline.h"

#include "tempdir.h"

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

// The program in an empty home, with no display and no Qt platform chosen: anything that
// tried to open a window would fail to start or never end.
TRun RunZorvik(const QStringList& arguments)
{
    TestSupport::TTempDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEPREFIX", "XDG_DATA_HOME" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.Path().string()));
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

} // namespace
