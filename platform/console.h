// SPDX-License-Identifier: MIT
#pragma once

// The command-line program's console: its arguments and its output, both UTF-8.

#include <string>
#include <vector>

namespace Platform {

// The program's arguments, the program name first, as UTF-8. On Windows they are read
// from the UTF-16 command line (argv there holds the ANSI code page's lossy reading); on
// Linux they are argv as given.
std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv);

// While an object lives, a Windows console shows the program's UTF-8 output as such (its
// output code page is UTF-8, and the earlier one again afterwards); output to a file or a
// pipe is UTF-8 bytes anyway. On Linux it does nothing.
class TUtf8Console final {
public:
    TUtf8Console();
    ~TUtf8Console();
    TUtf8Console(const TUtf8Console&) = delete;
    TUtf8Console& operator=(const TUtf8Console&) = delete;

private:
    [[maybe_unused]] unsigned int previousCodePage_ = 0; // 0: unchanged; Windows only
};

} // namespace Platform
