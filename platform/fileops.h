#pragma once

#include "direnum.h"
#include "posixio.h"
#include "wineprefix.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Host-path file operations.

// Deletes a file; false when it failed. A read-only file (no write bit for anyone) is not
// deleted, as on Windows. A symbolic link is removed itself, never its target.
bool HostDeleteFile(const std::filesystem::path& file);

// Splits text into lines: a line ends at CR, at LF or at CR LF. No final line end needed;
// an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Replaces a file atomically: a temporary file in the same folder, written, flushed,
// given the old file's permissions and renamed over it. A link is followed, so the file it
// points to is replaced and the link stays. On any failure the old file stays whole and
// EFileError is raised.
void AtomicWriteFile(
    const std::filesystem::path& file, std::string_view bytes, std::string_view displayName = {});

std::vector<std::string> LoadLinesFromHost(
    const std::filesystem::path& file, std::string_view displayName = {});
// CR LF after every line. A read-only file (no write bit for anyone) is not replaced:
// EFileError, the file unchanged.
void SaveLinesToHost(const std::filesystem::path& file, const std::vector<std::string>& lines,
    std::string_view displayName = {});

// Windows-path file operations over a Wine prefix: what the program's logic calls.
// Paths are CP1252 Windows paths; a path that names nothing (relative, empty, unmapped
// drive) behaves like a missing file.
class TFileSystem final {
public:
    explicit TFileSystem(TWinePrefix prefix);

    const TWinePrefix& Prefix() const { return prefix_; }

    std::optional<std::filesystem::path> ToHostPath(std::string_view windowsPath) const
    {
        return prefix_.ToHostPath(windowsPath);
    }

    // Enumerates windowsDir (ending with a backslash or not) with mask.
    TDirEnumeration Enumerate(std::string_view windowsDir, std::string_view mask) const;
    bool FileExists(std::string_view windowsPath) const;
    bool DeleteFile(std::string_view windowsPath) const;
    // Throw EFileError naming the Windows path.
    std::vector<std::string> LoadLines(std::string_view windowsPath) const;
    void SaveLines(std::string_view windowsPath, const std::vector<std::string>& lines) const;

private:
    TWinePrefix prefix_;
};

} // namespace Platform
