// SPDX-License-Identifier: MIT
#pragma once

// The POSIX building blocks the platform layer shares: the one read loop and the one
// write loop (both retry EINTR and short transfers), the read-only test, the existence
// test, and the one way outside files are opened and read.

#include "uniquefd.h"

#include <sys/types.h>

#include <cstddef>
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

// Reads from fd until size bytes are in data or the end of the file is reached. Returns
// the count read, or -1 with errno set.
ssize_t ReadUpTo(int fd, char* data, std::size_t size);

// Writes all of bytes to fd. False with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);

// A file with none of the user, group and other write bits: Wine's read-only attribute.
bool IsReadOnlyMode(mode_t mode);

enum class TExistence {
    File, // something that is no directory, links followed
    Entry, // anything, links followed (a dangling link does not count)
    EntryItself, // anything, a link itself included
};

// Whether path names something of the kind asked.
bool HostFileExists(const std::filesystem::path& path, TExistence kind = TExistence::File);

// An outside file opened for reading: a regular file (a FIFO, device, socket or directory
// is refused without blocking on it) of at most kMaxInputFileSize bytes.
struct TInputFile {
    TUniqueFd Fd;
    std::size_t Size = 0; // at the moment of opening; the file may still change
};

// Opens name relative to dirFd (AT_FDCWD for a path), following links as any reader does.
// Throws EFileError naming displayName (or the name) with the reason.
TInputFile OpenInputFile(int dirFd, const std::filesystem::path& name, std::string_view displayName = {});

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

// Every script file and picture is read through here: OpenInputFile, then ReadInputFile.
std::string ReadFileBytes(const std::filesystem::path& file, std::string_view displayName = {});
std::string ReadFileBytesAt(int dirFd, const std::filesystem::path& name, std::string_view displayName = {});
// The same bytes ReadFileBytes returns, in pieces: OpenInputFile, then ReadInputFileInPieces.
void ReadFileBytesInPieces(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume);

// A file as the user knows it: displayName when given, otherwise the host path in CP1252.
std::string DisplayName(const std::filesystem::path& file, std::string_view displayName);

} // namespace Platform
