// SPDX-License-Identifier: MIT
// zorvik-cli: the command-line front end (see --help).

#include "cliconsole.h"
#include "clirunner.h"
#include "clitexts.h"
#include "console.h"
#include "exitcodes.h"
#include "output.h"
#include "process.h"

#include "textutil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Flushes and closes standard output, then standard error, as coreutils do: a write that
// failed on the way or at the end (a full disk, a closed terminal) is an error, never a
// success. A closed pipe has ended the program by SIGPIPE already, as it ends cat.
int FinishStreams(int code)
{
    errno = 0;
    std::cout.flush(); // the stream writes through stdout's buffer: this flushes it
    bool failed = std::fflush(stdout) != 0 || !std::cout;
    int reason = errno;
    failed = std::ferror(stdout) != 0 || failed;
    errno = 0;
    if (std::fclose(stdout) != 0) {
        failed = true;
        reason = reason ? reason : errno;
    }
    if (failed) {
        const std::string message = "zorvik-cli: "
            + Cli::Shown(Texts::Fill(
                Texts::TxtCliWriteError, { Platform::Utf8ToCp1252(std::strerror(reason ? reason : EIO)) }))
            + "\n";
        std::fputs(message.c_str(), stderr);
        code = Cli::kExitNotDone;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr) != 0)
        code = Cli::kExitNotDone;
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    Platform::KeepRunningPastFileSizeLimit();
    const Platform::TUtf8Console utf8Console;
    std::vector<std::string> arguments = Platform::CommandLineArgumentsUtf8(argc, argv);
    if (!arguments.empty())
        arguments.erase(arguments.begin()); // the program's name

    Cli::TConsole console { std::cout, std::cerr, Platform::StandardInputIsTerminal(), [] {
                               std::string line;
                               if (!std::getline(std::cin, line))
                                   return std::optional<std::string>();
                               return std::optional<std::string>(line);
                           } };
    return FinishStreams(Cli::Run(arguments, console));
}
