// SPDX-License-Identifier: MIT
#include "inputfile.h"

#include "backend.h"
#include "fileerror.h"
#include "textutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Platform {

namespace Backend {

void FailFile(const std::filesystem::path& file, std::string_view displayName, std::string reason)
{
    throw EFileError(DisplayName(file, displayName), std::move(reason));
}

void FailFileErrno(const std::filesystem::path& file, std::string_view displayName, int err)
{
    FailFile(file, displayName, std::strerror(err));
}

} // namespace Backend

// Close() and Adopt() are the back end's: how a handle is closed, which value names none.
TFileHandle::~TFileHandle()
{
    Close();
}

TFileHandle::TFileHandle(TFileHandle&& other) noexcept
    : native_(std::exchange(other.native_, kClosed))
{
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        native_ = std::exchange(other.native_, kClosed);
    }
    return *this;
}

std::string TooLargeReason()
{
    return "larger than " + std::to_string(kMaxInputFileSize >> 20) + " MiB";
}

std::string DisplayName(const std::filesystem::path& file, std::string_view displayName)
{
    return displayName.empty() ? Utf8ToCp1252(reinterpret_cast<const char*>(file.u8string().c_str()))
                               : std::string(displayName);
}

std::string ReadInputFile(TInputFile& file, std::string_view displayName)
{
    // One byte more than the size, so reaching the end needs no growth (and no copy) of
    // the buffer; the file may still grow while it is read, up to one byte past the limit.
    std::string bytes;
    bytes.resize(file.Size > 0 ? file.Size + 1 : 4096);
    std::size_t got = 0;
    for (;;) {
        const std::ptrdiff_t n = ReadInputFileUpTo(file, bytes.data() + got, bytes.size() - got);
        if (n < 0)
            throw EFileError(std::string(displayName), std::strerror(errno));
        got += static_cast<std::size_t>(n);
        if (got < bytes.size())
            break;
        if (got > kMaxInputFileSize)
            throw EFileError(std::string(displayName), TooLargeReason());
        bytes.resize(std::min(bytes.size() * 2, kMaxInputFileSize + 1));
    }
    bytes.resize(got);
    return bytes;
}

void ReadInputFileInPieces(TInputFile& file, std::string_view displayName, std::string& buffer,
    const std::function<bool(std::string_view)>& consume)
{
    // The pieces start on a cache line: the kernel's copy into a buffer that does not runs
    // at a fraction of the speed on some processors.
    constexpr std::size_t kLine = 64;
    if (buffer.size() < kInputPieceSize + kLine)
        buffer.resize(kInputPieceSize + kLine);
    char* const piece
        = buffer.data() + (kLine - reinterpret_cast<std::uintptr_t>(buffer.data()) % kLine) % kLine;
    std::size_t total = 0;
    for (;;) {
        // ReadInputFileUpTo stops short of a full piece only at the end of the file.
        const std::ptrdiff_t n = ReadInputFileUpTo(file, piece, kInputPieceSize);
        if (n < 0)
            throw EFileError(std::string(displayName), std::strerror(errno));
        if (n == 0)
            return;
        const auto got = static_cast<std::size_t>(n);
        total += got;
        if (total > kMaxInputFileSize)
            throw EFileError(std::string(displayName), TooLargeReason());
        if (!consume(std::string_view(piece, got)) || got < kInputPieceSize)
            return;
    }
}

std::string ReadFileBytes(const std::filesystem::path& file, std::string_view displayName)
{
    TInputFile input = OpenInputFile(nullptr, file, displayName);
    return ReadInputFile(input, DisplayName(file, displayName));
}

std::string ReadFileBytesAt(
    const TFolderHandle& folder, const std::filesystem::path& name, std::string_view displayName)
{
    TInputFile input = OpenInputFile(&folder, name, displayName);
    return ReadInputFile(input, DisplayName(name, displayName));
}

void ReadFileBytesInPieces(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume)
{
    TInputFile input = OpenInputFile(nullptr, file, displayName);
    ReadInputFileInPieces(input, DisplayName(file, displayName), buffer, consume);
}

} // namespace Platform
