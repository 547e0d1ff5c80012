// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli run as a process (ZORVIK_CLI, the built program) for the tests: a fixed
// English locale and none of the caller's Wine or XDG settings, unless env gives them.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace CliTest {

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// env: "NAME=value" pairs set on top of the cleaned environment, later ones winning.
// program: a copy of zorvik-cli elsewhere, say.
inline TRun RunCliAt(const QString& program, const QStringList& arguments, const QStringList& env = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "WINEPREFIX", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    for (const QString& pair : env) {
        const qsizetype eq = pair.indexOf('=');
        environment.insert(pair.left(eq), pair.mid(eq + 1));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    TRun run;
    if (!process.waitForFinished(120'000))
        return run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

inline TRun RunCli(const QStringList& arguments, const QStringList& env = {})
{
    return RunCliAt(QStringLiteral(ZORVIK_CLI), arguments, env);
}

} // namespace CliTest
