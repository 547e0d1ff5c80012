// SPDX-License-Identifier: MIT
#include "hostdirectories.h"

#include "fileerror.h"
#include "fileops.h"
#include "hive.h"
#include "registry.h"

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
        registry.ReadString("PathName");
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
    found.NoInstallation = false;
    return found;
}

} // namespace Host
