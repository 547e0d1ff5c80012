// SPDX-License-Identifier: MIT
#pragma once

// Finding a name in script text with ASCII case ignored, without lower-casing the text
// first: the scan looks through every byte of the import folder this way.

#include <cstddef>
#include <string>
#include <string_view>

#include "fileops.h"

#include <exception>
#include <filesystem>
#include <span>
#include <vector>

namespace Removal {

// Where lowerNeedle first occurs in text, each "A".."Z" of text matching the needle's
// "a".."z" (and nothing else folded); npos when nowhere. lowerNeedle holds no "A".."Z".
// An empty needle is found at 0.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view lowerNeedle);

// Appends text to out without its bytes up to 32 (blanks, TABs, line ends, control bytes)
// and with "A".."Z" lower-cased: what a block's body text can hold of it, for the check
// whether a file may use a name.
void AppendStrippedLower(std::string_view text, std::string& out);

// Whether a file's bytes hold lowerName (never empty) with ASCII case ignored, as
// FindIgnoringAsciiCase finds it: the header test needs the lower-cased key inside a
// lower-cased line, so a script file without its block name cannot hold the item's
// header. The file is read in pieces through buffer (kept by the caller across files) and
// only up to the first occurrence. A file that cannot be read raises Platform::EFileError.
bool FileHoldsName(const Platform::TFileSystem& fileSystem, const std::filesystem::path& file,
    std::string_view displayName, std::string_view lowerName, std::string& buffer);

// One file for FilesHoldName.
struct TNameProbeFile {
    std::filesystem::path HostPath;
    std::string DisplayName;
};

// FileHoldsName for each of files, in order: Holds[i] for files[i], up to FailedAt, the
// first file (in files' order) that could not be read, whose exception is Failure
// (FailedAt is files.size() and Failure null when every file was read). So a caller that
// walks the results in order and rethrows Failure on reaching FailedAt does exactly what
// FileHoldsName file by file would have done. The files are looked through on a few
// threads, the calling one included, handed out in order; every thread has ended when
// this returns, and when no thread can be started the calling one does all of them.
// buffer is the calling thread's, as for FileHoldsName; the fileSystem's ReadHostBytes
// must allow calls from several threads while nothing changes it.
struct TNameProbeResults {
    std::vector<char> Holds;
    std::size_t FailedAt = 0;
    std::exception_ptr Failure;
};
TNameProbeResults FilesHoldName(const Platform::TFileSystem& fileSystem,
    std::span<const TNameProbeFile> files, std::string_view lowerName, std::string& buffer);

// How many files a caller hands to FilesHoldName at once: enough to keep the threads
// busy, few enough that their names stay small.
inline constexpr std::size_t kNameProbeBatch = 2048;

} // namespace Removal
