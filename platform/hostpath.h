// SPDX-License-Identifier: MIT
#pragma once

// Host paths and the names on disk the platform hands out. Every std::string name of an
// entry (TSearchRec::DiskName, TTreeFile::DiskName, TFileRemoval::EntryName, ListFolder)
// is UTF-8 on both systems; a std::filesystem::path holds the system's own form (bytes on
// Linux, UTF-16 on Windows). Convert between them only through here: on Windows a path
// made from a std::string directly would read it in the C library's code page.

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// folder / utf8Name.
inline std::filesystem::path JoinHostPath(const std::filesystem::path& folder, std::string_view utf8Name)
{
    return folder / PathFromUtf8(utf8Name);
}

} // namespace Platform
