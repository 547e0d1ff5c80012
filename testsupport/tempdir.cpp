// SPDX-License-Identifier: MIT
#include "tempdir.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace TestSupport {

// Makes a new, empty folder for a test, writes and reads files in it, and deletes it when its
// owner goes. The constructor sets path_, which Write and the destructor then work below, and
// throws when no folder could be made, so a finished object has one. ReadAll stands apart and
// takes any path.
TTempDir::TTempDir()
{
#ifdef _WIN32
    // No mkdtemp: a random name, taken only when the folder could be made new.
    const auto base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto candidate = base / ("zorvik-test-" + std::to_string(random() % 1'000'000'000'000ULL));
        // create_directory returns false for a folder that is already there; path_ then stays
        // empty and the next attempt draws another name.
        if (std::filesystem::create_directory(candidate))
            path_ = candidate;
    }
    if (path_.empty())
        throw std::runtime_error("no temporary folder could be made");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // permissions() follows links, so without this a link would change the mode of its target,
        // perhaps outside the folder.
        if (it->is_symlink(ec))
            continue;
        // Runs before increment() enters a folder, so a folder without read permission is opened
        // up in time to be walked.
        std::filesystem::permissions(
            it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TTempDir::Write(const std::filesystem::path& relative, std::string_view bytes) const
{
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full.string());
    return full;
}

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    // In blocks: a character at a time through the stream's iterator costs seconds per
    // sample installation in the sanitised build.
    std::string bytes;
    std::array<char, 1 << 16> block;
    // The last read comes up short and fails, yet gcount() still counts its bytes: 70000 bytes
    // arrive as 65536 and 4464.
    do {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    } while (in);
    if (in.bad())
        throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

} // namespace TestSupport
