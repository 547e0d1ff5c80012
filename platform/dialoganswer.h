// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace Platform {

// The answer to a question dialog of either window: the button chosen, numbered as the
// dialog's result byte (Escape and the close box answer Abbruch). The delete workflow asks
// its question through IDeleteWindow and reads this answer.
enum class TAnswer : std::uint8_t { Ja = 0, Nein = 1, Abbruch = 2 };

} // namespace Platform
