// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace SampleHost {

// Lays out a fresh Wine prefix: drive_c, dosdevices/c: -> ../drive_c, and files below
// drive_c. Relative paths are UTF-8 with "/" separators, as they lie on disk.
class TPrefixBuilder final {
public:
    // Creates root and the drive; root must be absent or an empty folder.
    explicit TPrefixBuilder(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path DriveC() const { return root_ / "drive_c"; }

    // "C:\a\b" (CP1252) to the folder below drive_c, with the names converted to UTF-8.
    std::filesystem::path HostPathOf(std::string_view windowsPath) const;

    // Writes bytes to base/relative, creating the parent folders; returns the full path.
    std::filesystem::path Write(
        const std::filesystem::path& base, std::string_view relative, std::string_view bytes);
    void WriteAt(const std::filesystem::path& file, std::string_view bytes);
    std::filesystem::path MakeDirectory(const std::filesystem::path& base, std::string_view relative);

    std::size_t FileCount() const { return fileCount_; }

private:
    std::filesystem::path root_;
    std::size_t fileCount_ = 0;
};

} // namespace SampleHost
