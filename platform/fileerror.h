// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A file that cannot be read or written. what() names the file and the reason; the
// file is given as the user knows it (a Windows path where there is one).
class EFileError : public std::runtime_error {
public:
    EFileError(std::string file, std::string reason);
    const std::string& File() const { return file_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

} // namespace Platform
