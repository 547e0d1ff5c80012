// SPDX-License-Identifier: MIT
#include "process.h"

#include <windows.h>

#include <malloc.h>

namespace Platform {

bool StandardInputIsTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void KeepRunningPastFileSizeLimit()
{
}

void* AllocateLargeBuffer(std::size_t size)
{
    // Page-aligned, as the Linux buffer is aligned to its huge pages; large pages need a
    // privilege a user seldom has.
    return ::_aligned_malloc(size, 4096);
}

void FreeLargeBuffer(void* buffer)
{
    ::_aligned_free(buffer);
}

} // namespace Platform
