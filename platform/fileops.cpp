// SPDX-License-Identifier: MIT
#include "fileops.h"

#include "fileerror.h"
#include "hostpath.h"
#include "registry.h"
#include "textutil.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace Platform {

// Turns Windows paths over a Wine prefix, or host paths given directly, into file, folder and
// registry operations. Windows paths are first resolved through the prefix; one that names nothing
// gives false from the queries and deletions, but an EFileError from loading and saving lines.
// TFileSystem's script saves and file removals pass through its virtual members, so a derived
// layer can step in, while LoadLines and SaveLines go straight to the host helpers. Registry
// deletions open a TRegistry per call and reduce its result to a TValueRemoval.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text,
        [&](std::size_t offset, std::size_t length) { lines.emplace_back(text.substr(offset, length)); });
    return lines;
}

std::vector<std::string> LoadLinesFromHost(const std::filesystem::path& file, std::string_view displayName)
{
    // The bytes are a temporary that lives until this statement ends; SplitLines copies each line
    // out of them, so the result refers to nothing that is gone.
    return SplitLines(ReadFileBytes(file, displayName));
}

void SaveLinesToHost(const std::filesystem::path& file, const TTextLines& lines, std::string_view displayName,
    const std::function<void()>& beforeReplace)
{
    // Writing a file anew fails on a read-only one, as on Windows and under Wine; the
    // rename of an atomic save would otherwise replace it regardless.
    const TEntryInfo info = PathInfo(file, true);
    // A missing file or a folder passes this test and is left to AtomicWriteFile. Throwing here
    // also means beforeReplace has not run for a file that stays.
    if (info.Exists() && info.Kind != TEntryKind::Directory && info.ReadOnly)
        throw EFileError(DisplayName(file, displayName), std::strerror(EACCES));
    AtomicWriteFile(file, lines.JoinCrLf(), displayName, beforeReplace);
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines)
{
    // Sums the exact size first, so the string allocates once: "a" and "bc" need (1 + 2) + (2 + 2)
    // = 7 bytes. No lines give an empty string, one empty line gives just CR LF.
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

TFileSystem::TFileSystem(TWinePrefix prefix)
    : prefix_(std::move(prefix))
{
}

TDirEnumeration TFileSystem::Enumerate(std::string_view windowsDir, std::string_view mask) const
{
    TWinePrefix::TFolder folder = prefix_.OpenFolder(windowsDir);
    if (!folder.Handle.IsOpen())
        return TDirEnumeration(folder.Error);
    // The mask is copied because the enumeration may outlive the caller's view.
    return TDirEnumeration(std::move(folder.Handle), folder.HostPath, std::string(mask));
}

bool TFileSystem::FileExists(std::string_view windowsPath) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    return host && HostFileExists(*host);
}

bool TFileSystem::DeleteFile(std::string_view windowsPath) const
{
    const std::size_t slash = windowsPath.find_last_of("\\/");
    // A bare name such as "a.txt" and a path ending in a separator name no file to delete.
    if (slash == std::string_view::npos || slash + 1 == windowsPath.size())
        return false;
    // The separator stays with the folder, so "C:\a.txt" opens "C:\" and not "C:". For
    // "C:\dir\a.txt" slash is 6: the folder is "C:\dir\", the name "a.txt".
    const TWinePrefix::TFolder folder = prefix_.OpenFolder(windowsPath.substr(0, slash + 1));
    if (!folder.Handle.IsOpen())
        return false;
    // Windows names ignore case but the disk's may not, so the removal uses the spelling found in
    // the folder.
    const auto name = FindEntryIgnoringCase(folder.Handle, Cp1252ToUtf8(windowsPath.substr(slash + 1)));
    if (!name)
        return false;
    TFileRemoval removal;
    // Points at the local folder, so it is valid only during the RemoveFile call below; an
    // override must not keep it.
    removal.Folder = &folder.Handle;
    removal.EntryName = *name;
    removal.HostPath = JoinHostPath(folder.HostPath, *name);
    removal.DisplayName = std::string(windowsPath);
    return RemoveFile(removal);
}

std::string TFileSystem::LoadHostBytes(const std::filesystem::path& file, std::string_view displayName) const
{
    return ReadFileBytes(file, displayName);
}

void TFileSystem::ReadHostBytes(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume) const
{
    ReadFileBytesInPieces(file, displayName, buffer, consume);
}

TTextLines TFileSystem::LoadHostLines(const std::filesystem::path& file, std::string_view displayName) const
{
    // Calls the virtual LoadHostBytes, so a class that inherits this body and overrides only that
    // one changes the lines as well. TFileSystemDecorator forwards LoadHostLines instead.
    return TTextLines(LoadHostBytes(file, displayName));
}

void TFileSystem::SaveHostLines(
    const std::filesystem::path& file, std::string_view displayName, const TTextLines& lines) const
{
    ReplaceHostLines(file, displayName, lines, {});
}

void TFileSystem::ReplaceHostLines(const std::filesystem::path& file, std::string_view displayName,
    const TTextLines& lines, const std::function<void()>& beforeReplace) const
{
    SaveLinesToHost(file, lines, displayName, beforeReplace);
}

namespace {

// Must be given the registry that has just tried the deletion, since LastFailure is read from it.
// Every failure other than HostRunning becomes NotThere.
TValueRemoval RemovalOf(bool removed, const TRegistry& registry)
{
    if (removed)
        return TValueRemoval::Removed;
    return registry.LastFailure() == TRegistryFailure::HostRunning ? TValueRemoval::HostRunning
                                                                   : TValueRemoval::NotThere;
}

} // namespace

TValueRemoval TFileSystem::DeleteRegistryValue(std::string_view key, std::string_view valueName) const
{
    TRegistry registry(prefix_);
    const bool removed = registry.DeleteValueOfKey(key, valueName);
    return RemovalOf(removed, registry);
}

TValueRemoval TFileSystem::DeleteRegistryValueKeepingLines(std::string_view key, std::string_view valueName,
    const std::function<void(std::string_view lines)>& keep) const
{
    TRegistry registry(prefix_);
    const bool removed = registry.DeleteValueOfKey(key, valueName, keep);
    return RemovalOf(removed, registry);
}

TValueRemoval TFileSystemDecorator::DeleteRegistryValueKeepingLines(std::string_view key,
    std::string_view valueName, const std::function<void(std::string_view lines)>& keep) const
{
    // keep runs before the deletion, so if it throws, nothing is deleted. It may also have run
    // when the deletion then fails; when no lines are read it is skipped, yet the deletion is
    // still tried.
    if (const auto lines = ReadValueLines(Prefix(), key, valueName))
        keep(*lines);
    return DeleteRegistryValue(key, valueName);
}

std::vector<std::string> TFileSystem::LoadLines(std::string_view windowsPath) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    if (!host)
        throw EFileError(std::string(windowsPath), "the path names no file");
    return LoadLinesFromHost(*host, windowsPath);
}

void TFileSystem::SaveLines(std::string_view windowsPath, const std::vector<std::string>& lines) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    if (!host)
        throw EFileError(std::string(windowsPath), "the path names no file");
    // The vector converts to a temporary TTextLines that lasts for the call.
    SaveLinesToHost(*host, lines, windowsPath);
}

} // namespace Platform
