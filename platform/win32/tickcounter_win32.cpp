// SPDX-License-Identifier: MIT
#include "tickcounter.h"

#include <windows.h>

namespace Platform {

std::uint32_t GetTickCount()
{
    return ::GetTickCount();
}

} // namespace Platform
