// SPDX-License-Identifier: MIT
#pragma once

// A small Wine prefix in a temporary folder: dosdevices/c: links to ../drive_c, files go
// below drive_c by relative paths, and user.reg is written in Wine's format from key
// sections given as text.

#include "fileops.h"
#include "tempdir.h"
#include "wineprefix.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

class TPrefixFixture final {
public:
    TPrefixFixture()
        : prefix_(temp_.Path())
        , fileSystem_(prefix_)
    {
        std::filesystem::create_directories(temp_.Path() / "drive_c");
#ifndef _WIN32
        // On Windows a host with a root maps C: to <root>\drive_c itself.
        std::filesystem::create_directories(temp_.Path() / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", temp_.Path() / "dosdevices" / "c:");
#endif
    }

    const Platform::TWinePrefix& Prefix() const
    {
        return prefix_;
    }
    const Platform::TFileSystem& FileSystem() const
    {
        return fileSystem_;
    }
    const std::filesystem::path& Root() const
    {
        return temp_.Path();
    }

    // Host path of a path below C:\, written with forward slashes (UTF-8).
    std::filesystem::path Host(std::string_view relative) const
    {
        return temp_.Path() / "drive_c" / relative;
    }

    std::filesystem::path Write(std::string_view relative, std::string_view bytes = "x") const
    {
        return temp_.Write(std::filesystem::path("drive_c") / relative, bytes);
    }

    void MakeDir(std::string_view relative) const
    {
        std::filesystem::create_directories(Host(relative));
    }

    static void MakeReadOnly(const std::filesystem::path& file)
    {
        // r--r--r--; on Windows the read-only attribute.
        using std::filesystem::perms;
        std::filesystem::permissions(file, perms::owner_read | perms::group_read | perms::others_read);
    }

    // Every file below a folder, as sorted relative paths, links included.
    std::vector<std::string> FilesBelow(std::string_view relative) const
    {
        std::vector<std::string> files;
        const auto base = Host(relative);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
            if (!entry.is_directory() || entry.is_symlink())
                files.push_back(std::filesystem::relative(entry.path(), base).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // sections: "[Software\\\\vinta\\\\...] 0" lines and value lines, as in a hive file.
    void WriteHive(std::string_view sections) const
    {
        std::string text
            = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
              "#arch=win64\n\n";
        text += sections;
        temp_.Write("user.reg", text);
    }

    std::string Hive() const
    {
        return TestSupport::ReadAll(temp_.Path() / "user.reg");
    }

private:
    TestSupport::TTempDir temp_;
    Platform::TWinePrefix prefix_;
    Platform::TFileSystem fileSystem_;
};

// Section headers of the planner's item keys, as Wine writes them.
inline constexpr std::string_view kFurnitureSection
    = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 1797901486\n";
inline constexpr std::string_view kGadgetsSection
    = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2] 1797901471\n";

} // namespace TestSupport
