// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace Components {

// The general exception of the components: it carries only its message.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Components
