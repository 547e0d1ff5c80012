// SPDX-License-Identifier: MIT
// zorvik-cli: the command-line front end (see --help).

#include "clirunner.h"
#include "console.h"
#include "process.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    // A file-size limit must fail the write that passes it (an error the save reports and
    // survives with the old file whole), not kill the program halfway.
    Platform::KeepRunningPastFileSizeLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zorvik-cli");
    QCoreApplication::setApplicationVersion(ZORVIK_VERSION);

    Cli::TConsole console { std::cout, std::cerr, Platform::StandardInputIsTerminal(), [] {
                               std::string line;
                               if (!std::getline(std::cin, line))
                                   return std::optional<std::string>();
                               return std::optional<std::string>(line);
                           } };
    const int code = Cli::Run(QCoreApplication::arguments(), console);
    std::cout.flush();
    return code;
}
