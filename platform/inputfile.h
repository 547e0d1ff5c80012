// SPDX-License-Identifier: MIT
#pragma once

// The one way outside files are opened and read, the existence test, and the file
// handle it reads through. Every script file, picture and hive is read through here:
// only regular files (a FIFO, device, socket or folder is refused without blocking on
// it), at most kMaxInputFileSize bytes. TFileHandle holds the back end's own value (a
// descriptor on Linux, a HANDLE on Windows) and is closed by its destructor.

#include "folderhandle.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// The most any script file, picture or hive is read into memory: far above any real one
// (the largest the planner ships are a few MiB), low enough that a file linked to an
// endless device or a huge planted file ends in an error naming it instead of exhausting
// memory.
inline constexpr std::size_t kMaxInputFileSize = std::size_t { 256 } << 20;

// The reason an input file past kMaxInputFileSize is refused with.
std::string TooLargeReason();

// An open file: move-only, closed by the destructor.
class TFileHandle final {
public:
    TFileHandle() = default;
    ~TFileHandle();
    TFileHandle(TFileHandle&& other) noexcept;
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    bool IsOpen() const { return native_ != kClosed; }
    void Close();

    // For platform/'s back ends only.
    std::intptr_t Native() const { return native_; }
    static TFileHandle Adopt(std::intptr_t native);

    static constexpr std::intptr_t kClosed = -1;

private:
    std::intptr_t native_ = kClosed;
};

enum class TExistence {
    File, // something that is no directory, links followed
    Entry, // anything, links followed (a dangling link does not count)
    EntryItself, // anything, a link itself included
};

// Whether path names something of the kind asked.
bool HostFileExists(const std::filesystem::path& path, TExistence kind = TExistence::File);

// An outside file opened for reading: a regular file of at most kMaxInputFileSize bytes.
struct TInputFile {
    TFileHandle File;
    std::size_t Size = 0; // at the moment of opening; the file may still change
};

// Opens name relative to folder (null: name is a host path), following links as any
// reader does. Throws EFileError naming displayName (or the name) with the reason.
TInputFile OpenInputFile(
    const TFolderHandle* folder, const std::filesystem::path& name, std::string_view displayName = {});
inline TInputFile OpenInputFile(const std::filesystem::path& file, std::string_view displayName = {})
{
    return OpenInputFile(nullptr, file, displayName);
}

// Reads from an opened input file until size bytes are in data or its end is reached.
// Returns the count read, or -1 with errno set.
std::ptrdiff_t ReadInputFileUpTo(TInputFile& file, char* data, std::size_t size);

// The whole of an opened input file, at most kMaxInputFileSize bytes (also when it grows
// while being read). Throws EFileError naming displayName.
std::string ReadInputFile(TInputFile& file, std::string_view displayName);

// The size of the pieces ReadInputFileInPieces reads: a piece and what is made of it stay
// in the core's cache while they are looked through.
inline constexpr std::size_t kInputPieceSize = std::size_t { 128 } << 10;

// Reads an opened input file from its start in pieces of kInputPieceSize bytes through
// buffer (grown to hold one piece; the caller keeps it across files, so reading many
// files touches no fresh memory) and hands each piece, never an empty one, to consume
// until the end of the file or until consume returns false. The same limit and errors as
// ReadInputFile: past kMaxInputFileSize bytes in all, EFileError naming displayName.
void ReadInputFileInPieces(TInputFile& file, std::string_view displayName, std::string& buffer,
    const std::function<bool(std::string_view)>& consume);

// OpenInputFile, then ReadInputFile.
std::string ReadFileBytes(const std::filesystem::path& file, std::string_view displayName = {});
std::string ReadFileBytesAt(
    const TFolderHandle& folder, const std::filesystem::path& name, std::string_view displayName = {});
// The same bytes ReadFileBytes returns, in pieces: OpenInputFile, then ReadInputFileInPieces.
void ReadFileBytesInPieces(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume);

// A file as the user knows it: displayName when given, otherwise the host path in CP1252.
std::string DisplayName(const std::filesystem::path& file, std::string_view displayName);

} // namespace Platform
