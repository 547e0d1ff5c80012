// SPDX-License-Identifier: MIT
#pragma once

// zorvik's command line: --prefix DIR, --help and --version, and Qt's own options
// (-style, -platform, ...), which QApplication takes from the same arguments. It is read
// before any window system is touched, so --help works without a display.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace CommandLine {

enum class TAction {
    Run,
    Help, // print Text, exit 0
    Version, // print Text, exit 0
    Error, // Text to stderr, exit 2
};

struct TOptions {
    TAction Action = TAction::Run;
    std::optional<std::string> Prefix; // --prefix, as given (local 8-bit)
    QString Text;
};

inline constexpr int kUsageError = 2;

// arguments: the whole command line, the program's name first.
TOptions Parse(const QStringList& arguments);
TOptions Parse(int argc, char** argv);

// Prints what Parse said for Help, Version and Error and returns the exit code.
int Finish(const TOptions& options);

} // namespace CommandLine
