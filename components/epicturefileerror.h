#pragma once

#include <stdexcept>
#include <string>

namespace Components {

// A picture file that exists but cannot be opened or read; what() names the file and
// the system's reason.
class EPictureFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Components
