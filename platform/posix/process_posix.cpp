// SPDX-License-Identifier: MIT
#include "process.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace Platform {

// Tells whether standard input is a terminal, makes a write past the file size limit fail with an
// error instead of ending the process, and provides large buffers.
bool StandardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

void KeepRunningPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void* AllocateLargeBuffer(std::size_t size)
{
    constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    void* buffer = nullptr;
    // Aligned to 2 MiB so that huge pages can back the buffer; the advice after it is only a hint,
    // and its failure is ignored.
    if (::posix_memalign(&buffer, kHugePage, size) != 0)
        return nullptr;
    ::madvise(buffer, size, MADV_HUGEPAGE);
    return buffer;
}

void FreeLargeBuffer(void* buffer)
{
    std::free(buffer);
}

} // namespace Platform
