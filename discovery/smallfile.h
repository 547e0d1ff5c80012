// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Discovery {

// The bytes of a regular file of at most maxBytes, or nothing: a file that is missing,
// unreadable, larger, or no regular file at all (a FIFO or a device would block or never
// end) is passed over, as every file a Wine manager leaves in the home is outside input.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t maxBytes);

} // namespace Discovery
