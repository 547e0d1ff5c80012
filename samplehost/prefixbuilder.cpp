// SPDX-License-Identifier: MIT
#include "prefixbuilder.h"

#include <textutil.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace SampleHost {

namespace fs = std::filesystem;

namespace {

// Sets up the skeleton of an empty prefix and then creates files inside it, turning failures into
// exceptions that name the path concerned. The constructor has to succeed before anything else can
// be written; HostPathOf only computes a path, and Write creates parent folders before it hands
// over to WriteAt, which keeps the file count. The closer here covers the case that a write throws
// while the stream is still open.
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void Fail(const std::string& what, const fs::path& path)
{
    throw std::runtime_error(what + ": " + path.string());
}

} // namespace

TPrefixBuilder::TPrefixBuilder(fs::path root)
    : root_(fs::absolute(std::move(root)))
{
    std::error_code error;
    // On an error is_empty gives false, so a folder that cannot be read is refused as well.
    if (fs::exists(root_, error) && !fs::is_empty(root_, error))
        Fail("the folder for the sample host is not empty", root_);
    fs::create_directories(root_ / "drive_c", error);
    if (error)
        Fail("cannot create the prefix", root_);
    // The result is not checked here: the next call overwrites error, and without this folder it
    // fails itself.
    fs::create_directories(root_ / "dosdevices", error);
    // Wine's own link is relative, so the prefix can be moved.
    fs::create_directory_symlink("../drive_c", root_ / "dosdevices" / "c:", error);
    if (error)
        Fail("cannot create the drive link", root_ / "dosdevices" / "c:");
}

fs::path TPrefixBuilder::HostPathOf(std::string_view windowsPath) const
{
    if (windowsPath.size() < 2 || Platform::LowerAscii(windowsPath[0]) != 'c' || windowsPath[1] != ':')
        throw std::invalid_argument("not a path on drive C: " + std::string(windowsPath));
    fs::path path = DriveC();
    std::size_t start = 2;
    while (start < windowsPath.size()) {
        // For "C:\a\b" the first round finds the separator at 2 and adds nothing, then "a" and "b"
        // follow. Without a further separator end is the size, so start passes it and the loop
        // ends.
        const std::size_t end = std::min(windowsPath.find('\\', start), windowsPath.size());
        if (end > start)
            path /= Platform::Cp1252ToUtf8(windowsPath.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

fs::path TPrefixBuilder::MakeDirectory(const fs::path& base, std::string_view relative)
{
    const fs::path dir = base / fs::path(std::string(relative));
    std::error_code error;
    fs::create_directories(dir, error);
    if (error)
        Fail("cannot create the folder", dir);
    return dir;
}

fs::path TPrefixBuilder::Write(const fs::path& base, std::string_view relative, std::string_view bytes)
{
    const fs::path file = base / fs::path(std::string(relative));
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        Fail("cannot create the folder", file.parent_path());
    WriteAt(file, bytes);
    return file;
}

void TPrefixBuilder::WriteAt(const fs::path& file, std::string_view bytes)
{
    // The "x" makes fopen fail on an existing file, so no path is written twice and the count
    // stays exact. The parent folder must already exist.
    std::unique_ptr<std::FILE, TFileCloser> out(std::fopen(file.c_str(), "wbx"));
    if (!out)
        Fail("cannot create the file", file);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size())
        Fail("cannot write the file", file);
    // A failed flush on close is a failed write too.
    if (std::fclose(out.release()) != 0)
        Fail("cannot write the file", file);
    ++fileCount_;
}

} // namespace SampleHost
