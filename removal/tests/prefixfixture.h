#pragma once

// A small Wine prefix in a temporary folder: dosdevices/c: links to ../drive_c, and
// files are written below drive_c by their Windows-style relative paths.

#include "fileops.h"
#include "tempdir.h"
#include "wineprefix.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace RemovalTest {

class TPrefixFixture final {
public:
    TPrefixFixture()
        : prefix_(temp_.Path())
        , fileSystem_(prefix_)
    {
        std::filesystem::create_directories(temp_.Path() / "drive_c");
        std::filesystem::create_directories(temp_.Path() / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", temp_.Path() / "dosdevices" / "c:");
    }

    const Platform::TWinePrefix& Prefix() const { return prefix_; }
    const Platform::TFileSystem& FileSystem() const { return fileSystem_; }
    const std::filesystem::path& Root() const { return temp_.Path(); }

    // The host path of a path below C:\, given with forward slashes.
    std::filesystem::path Host(std::string_view relative) const { return temp_.Path() / "drive_c" / relative; }

    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const
    {
        return temp_.Write(std::filesystem::path("drive_c") / relative, bytes);
    }

    void MakeDir(std::string_view relative) const { std::filesystem::create_directories(Host(relative)); }

    static void MakeReadOnly(const std::filesystem::path& file)
    {
        ::chmod(file.c_str(), S_IRUSR | S_IRGRP | S_IROTH);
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

private:
    TestSupport::TTempDir temp_;
    Platform::TWinePrefix prefix_;
    Platform::TFileSystem fileSystem_;
};

} // namespace RemovalTest
