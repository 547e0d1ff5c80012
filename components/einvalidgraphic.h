// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace Components {

// Picture data that no registered format can decode, or a file extension that no
// format claims. A file that cannot be opened or read is a Platform::EFileError instead.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Components
