// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace TestSupport {

// A fresh folder below the system's temporary directory, removed with everything in it
// when the object goes. Read-only files inside are made writable first so removal works.
class TTempDir final {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file below the folder (parents created) and returns its full path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file as bytes; throws when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

} // namespace TestSupport
