// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace Platform {

// The answer to a question dialog of either window: the button chosen, numbered as the
// dialog's result byte (Escape and the close box answer Abbruch). The delete workflow asks
// its question through IDeleteWindow and reads this answer.
enum class TAnswer : std::uint8_t { Ja = 0, Nein = 1, Abbruch = 2 };

// The most text lines a question or message dialog of either window shows; a text that
// names many things (conflicts, items) ends with a line that says how many more there are.
inline constexpr int kDialogLines = 10;

} // namespace Platform
