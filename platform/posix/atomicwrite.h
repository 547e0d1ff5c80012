// SPDX-License-Identifier: MIT
#pragma once

// The Linux back end's form of AtomicWriteFile for a writer that makes the bytes itself.

#include <filesystem>
#include <functional>
#include <string_view>

namespace Platform {

// AtomicWriteFile (fileops.h) with the bytes written by write into the temporary file's
// descriptor, open for writing at offset 0; what write throws leaves the old file whole.
// beforeReplace as for AtomicWriteFile.
void AtomicWriteFileWith(const std::filesystem::path& file, const std::function<void(int fd)>& write,
    std::string_view displayName = {}, const std::function<void()>& beforeReplace = {});

} // namespace Platform
