// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace Components {

// The first half of every property setter here: a value equal to the stored one changes
// nothing and triggers no reaction; otherwise it is stored and the caller reacts (repaint,
// drop the decoded picture). True when the value was stored.
template <typename T, typename U> bool StoreIfChanged(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace Components
