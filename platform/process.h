// SPDX-License-Identifier: MIT
#pragma once

// What a program asks of the system about itself: its standard input, its memory.

#include <cstddef>

namespace Platform {

// Whether standard input is a terminal (a console on Windows), so a question can be asked
// there.
bool StandardInputIsTerminal();

// A file-size limit (RLIMIT_FSIZE on Linux) makes the write that passes it fail, an error
// the save reports and survives with the old file whole, instead of killing the program
// halfway. Windows has no such limit: nothing to do there.
void KeepRunningPastFileSizeLimit();

// Memory for a large buffer (tens of MiB) that the system may back with huge pages, so
// filling it costs fewer page faults; null when none can be had. Freed only with
// FreeLargeBuffer.
void* AllocateLargeBuffer(std::size_t size);
void FreeLargeBuffer(void* buffer);

} // namespace Platform
