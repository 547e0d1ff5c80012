// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace Dialogs {

// The question dialog's answer: the button chosen, numbered as its result byte (Escape and
// the close box answer Abbruch). The delete workflow asks its question with it.
enum class TAnswer : std::uint8_t { Ja = 0, Nein = 1, Abbruch = 2 };

} // namespace Dialogs
