// SPDX-License-Identifier: MIT
#include "hostdirectories.h"

#include "wineserverprobe.h"

#include "fileerror.h"
#include "fileops.h"
#include "hive.h"
#include "registry.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Host {

namespace {

void AppendBackslash(std::string& dir)
{
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
}

// What is wrong with a hive the registry could not parse, in the terms a user can check
// with a text editor. The registry's parser has decided already; this only explains.
THiveProblem Classify(std::string_view bytes)
{
    if (bytes.starts_with("\xef\xbb\xbf") || bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))
        return THiveProblem::ByteOrderMark;
    if (bytes.find('\0') != std::string_view::npos)
        return THiveProblem::NulBytes;
    const std::string_view first = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (first != Hive::kHeaderLine)
        return THiveProblem::NotWineHeader;
    return THiveProblem::Malformed;
}

// Reads the hive once more to say what is wrong with it.
void DescribeHiveProblem(
    const Platform::TWinePrefix& prefix, Platform::TRegistryFailure failure, THostDirectories& found)
{
    const auto hive = prefix.UserHive();
    found.HiveFile = hive.string();
    try {
        const std::string bytes = Platform::ReadFileBytes(hive);
        found.HiveProblem
            = failure == Platform::TRegistryFailure::Unparseable ? Classify(bytes) : THiveProblem::Unreadable;
    } catch (const Platform::EFileError& error) {
        found.HiveProblem = THiveProblem::Unreadable;
        found.SystemReason = error.Reason();
    }
}

} // namespace

std::string HiveArchitecture(const std::filesystem::path& hive)
{
    // The option stands among the header lines; a key ends them.
    constexpr std::size_t kHeaderLimit = 64 * 1024;
    std::string head;
    std::string buffer;
    try {
        Platform::ReadFileBytesInPieces(hive, {}, buffer, [&](std::string_view piece) {
            head.append(piece.substr(0, kHeaderLimit - std::min(head.size(), kHeaderLimit)));
            return head.size() < kHeaderLimit && head.find('[') == std::string::npos;
        });
    } catch (const Platform::EFileError&) {
        return {};
    }
    head.resize(std::min(head.size(), head.find('[')));
    std::size_t at = 0;
    while (at < head.size()) {
        const std::size_t end = std::min(head.find_first_of("\r\n", at), head.size());
        const std::string_view line = std::string_view(head).substr(at, end - at);
        if (line.starts_with("#arch="))
            return std::string(line.substr(6));
        at = end + 1;
    }
    return {};
}

THostDirectories ReadDirectories(const Platform::TWinePrefix& prefix)
{
    THostDirectories found;
    Platform::TRegistry registry(prefix);
    if (!registry.OpenKeyReadOnly(kDirectoriesKey)) {
        const Platform::TRegistryFailure failure = registry.LastFailure();
        THostDirectories none;
        if (failure == Platform::TRegistryFailure::Unreadable
            || failure == Platform::TRegistryFailure::Unparseable)
            DescribeHiveProblem(prefix, failure, none);
        return none;
    }
    try {
        if (!registry.ValueExists("PathName"))
            return {};
        // The planner's own folder: on Windows, where its processes show that it runs.
        Platform::SetHostProgramFolder(registry.ReadString("PathName"));
        // An empty directory has no last character to end in a backslash, and every path
        // built on it would name nothing: it counts as missing.
        if (!registry.ValueExists("ImportUNI"))
            return {};
        found.ImportDir = registry.ReadString("ImportUNI");
        if (found.ImportDir.empty())
            return {};
        if (!registry.ValueExists("Agency"))
            return {};
        found.AgencyDir = registry.ReadString("Agency");
        if (found.AgencyDir.empty())
            return {};
    } catch (const Platform::ERegistryError&) {
        // A value that is not text ends the reading; what was read before still counts.
    }
    // Every later path is built by concatenation, so a directory read before a failed
    // value gets its backslash too.
    AppendBackslash(found.AgencyDir);
    AppendBackslash(found.ImportDir);
    // Wine refuses a user branch made for another architecture than the prefix's own
    // (system.reg's), and would then never save it: its keys are not the planner's.
    const std::string userArch = HiveArchitecture(prefix.UserHive());
    const std::string systemArch = HiveArchitecture(prefix.Root() / "system.reg");
    if (!userArch.empty() && !systemArch.empty() && userArch != systemArch) {
        THostDirectories refused;
        refused.HiveProblem = THiveProblem::ForeignArchitecture;
        refused.HiveFile = prefix.UserHive().string();
        refused.HiveArch = userArch;
        refused.SystemArch = systemArch;
        return refused;
    }
    found.NoInstallation = false;
    return found;
}

} // namespace Host
