// SPDX-License-Identifier: MIT
#include "smallfile.h"

#include "fileerror.h"
#include "inputfile.h"

namespace Discovery {

// Turns a bounded read through the Platform layer into an optional: an EFileError and a file over
// the limit both come back as nothing.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t maxBytes)
{
    try {
        Platform::TInputFile input = Platform::OpenInputFile(file);
        if (input.Size > maxBytes)
            return std::nullopt;
        std::string bytes = Platform::ReadInputFile(input, {});
        // The bytes are counted again, since a file can grow after its size was taken.
        if (bytes.size() > maxBytes)
            return std::nullopt;
        return bytes;
    } catch (const Platform::EFileError&) {
        return std::nullopt;
    }
}

} // namespace Discovery
