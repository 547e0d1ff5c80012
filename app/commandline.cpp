// SPDX-License-Identifier: MIT
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace CommandLine {

namespace {

#ifndef ZORVIK_VERSION
// Turns the argument list into a TOptions value and, for the cases that end the program early,
// prints its text and gives the exit code. Parse registers zorvik's options and Qt's with one
// QCommandLineParser, then checks in a fixed order: parse error, help, version, stray argument,
// prefix. The first of the early endings that applies decides Action and fills Text, which Finish
// writes to stdout or stderr. The parser's parse() records an error without printing or exiting,
// so the caller keeps control of both.
#define ZORVIK_VERSION "1.0"
#endif

constexpr const char* kProgram = "zorvik";

// The options QGuiApplication and QApplication take (with whether they take a value), so
// that they pass here and reach Qt untouched.
struct TQtOption {
    const char* Name;
    bool TakesValue;
};
constexpr TQtOption kQtOptions[] = {
    { "style", true },
    { "stylesheet", true },
    { "widgetcount", false },
    { "reverse", false },
    { "qmljsdebugger", true },
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "qwindowgeometry", true },
    { "qwindowicon", true },
    { "qwindowtitle", true },
    { "session", true },
    { "display", true },
    { "geometry", true },
    { "dialogs", true },
    { "fontengine", true },
    { "testability", false },
    { "nograb", false },
    { "dograb", false },
    { "sync", false },
};

const char* kDescription
    = "Lists the Ostrel furniture and gadgets that the Plansmith room planner has installed\n"
      "under Wine, shows their preview pictures and deletes them cleanly.\n"
      "\n"
      "The Wine prefix: --prefix DIR, else $WINEPREFIX, else the one prefix found holding\n"
      "Plansmith in ~/.wine, winetricks' ~/.local/share/wineprefixes, Bottles, Lutris,\n"
      "PlayOnLinux, Steam (Proton) or CrossOver. When several hold it, Zorvik asks which.\n"
      "\n"
      "Qt's standard options (-style NAME, -platform NAME, -reverse, ...) are accepted too.";

} // namespace

TOptions Parse(const QStringList& arguments)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgram));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORVIK_VERSION));
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-style fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption prefix(QStringLiteral("prefix"),
        QStringLiteral("Use the Wine prefix DIR (the folder that holds user.reg and drive_c)."),
        QStringLiteral("DIR"));
    parser.addOption(prefix);
    // Registered so that parse() accepts them and takes a value together with its option. Without
    // a value name, the "fusion" in "-style fusion" would count as a positional argument and end
    // in the error below.
    for (const TQtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.Name));
        if (qt.TakesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    TOptions options;
    // Comes before the help check, so a line with both --help and an unknown option is an error.
    if (!parser.parse(arguments)) {
        options.Action = TAction::Error;
        options.Text = parser.errorText();
        return options;
    }
    // addHelpOption registers --help-all too but returns just the --help option, so this one is
    // asked for by name.
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        options.Action = TAction::Help;
        // Without an application object the parser cannot know the program's name.
        options.Text
            = parser.helpText().replace(QStringLiteral("<executable_name>"), QString::fromLatin1(kProgram));
        if (helpAll) {
            options.Text += QStringLiteral("\nQt's options, passed to Qt:\n");
            for (const TQtOption& qt : kQtOptions)
                options.Text += QStringLiteral("  -%1%2\n")
                                    .arg(QString::fromLatin1(qt.Name),
                                        qt.TakesValue ? QStringLiteral(" <value>") : QString());
        }
        return options;
    }
    if (parser.isSet(version)) {
        options.Action = TAction::Version;
        options.Text
            = QStringLiteral("%1 %2\n").arg(QString::fromLatin1(kProgram), QStringLiteral(ZORVIK_VERSION));
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.Action = TAction::Error;
        options.Text = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return options;
    }
    if (parser.isSet(prefix)) {
        const QString folder = parser.value(prefix);
        // A bare "--prefix" at the end has already failed in parse(); "--prefix=" gets this far
        // with an empty value.
        if (folder.isEmpty()) {
            options.Action = TAction::Error;
            options.Text = QStringLiteral("--prefix needs a folder.");
            return options;
        }
        // encodeName reverses the decodeName of the argv overload, so the folder goes back to the
        // bytes the file system uses. If --prefix is given twice, value() returns the last one.
        options.Prefix = QFile::encodeName(folder).toStdString();
    }
    return options;
}

TOptions Parse(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return Parse(arguments);
}

int Finish(const TOptions& options)
{
    switch (options.Action) {
    case TAction::Help:
    case TAction::Version:
        std::fputs(options.Text.toLocal8Bit().constData(), stdout);
        return 0;
    case TAction::Error:
        // Error texts carry no line end of their own, unlike the help and version texts, so the
        // format adds it.
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
            options.Text.toLocal8Bit().constData(), kProgram);
        return kUsageError;
    case TAction::Run:
        break;
    }
    return 0;
}

} // namespace CommandLine
