// SPDX-License-Identifier: MIT
#include "installation.h"

#include "hostdirectories.h"
#include "registry.h"
#include "texts.h"
#include "textutil.h"

#include <initializer_list>
#include <iterator>
#include <string>

namespace Cli {

namespace {

// The "%s" of pattern filled in order; a filled-in text is not looked at again.
std::string Fill(std::string pattern, std::initializer_list<std::string> parts)
{
    std::size_t from = 0;
    for (const std::string& part : parts) {
        const std::size_t at = pattern.find("%s", from);
        if (at == std::string::npos)
            break;
        pattern.replace(at, 2, part);
        from = at + part.size();
    }
    return pattern;
}

// "The registry file %s cannot be read: %s", with the reason the window gives.
std::string HiveProblemText(const Host::THostDirectories& directories)
{
    using Texts::Txt;
    std::string reason;
    switch (directories.HiveProblem) {
    case Host::THiveProblem::None:
        return {};
    case Host::THiveProblem::Unreadable:
        reason = Platform::Utf8ToCp1252(directories.SystemReason);
        break;
    case Host::THiveProblem::ByteOrderMark:
        reason = Txt(Texts::TxtHiveByteOrderMark);
        break;
    case Host::THiveProblem::NulBytes:
        reason = Txt(Texts::TxtHiveNulBytes);
        break;
    case Host::THiveProblem::NotWineHeader:
        reason = Txt(Texts::TxtHiveNotWineHeader);
        break;
    case Host::THiveProblem::Malformed:
        reason = Txt(Texts::TxtHiveMalformed);
        break;
    case Host::THiveProblem::ForeignArchitecture:
        reason = Fill(Txt(Texts::TxtHiveForeignArch),
            { Platform::Utf8ToCp1252(directories.HiveArch), Platform::Utf8ToCp1252(directories.SystemArch) });
        break;
    }
    return Fill(Txt(Texts::TxtHiveUnreadable), { Platform::Utf8ToCp1252(directories.HiveFile), reason });
}

} // namespace

TInstallation::TInstallation(Platform::TWinePrefix prefix)
    : fileSystem_(std::move(prefix))
{
    // The directories and both lists come from one hive: read it once, and find all
    // three keys in one pass over it.
    const Platform::THiveReadScope hiveScope(
        { std::begin(Host::kStartUpKeys), std::end(Host::kStartUpKeys) });
    const Host::THostDirectories directories = Host::ReadDirectories(fileSystem_.Prefix());
    agencyDir_ = directories.AgencyDir;
    importDir_ = directories.ImportDir;
    noInstallation_ = directories.NoInstallation;
    hiveProblem_ = HiveProblemText(directories);
    if (!noInstallation_)
        Reload();
}

void TInstallation::Reload()
{
    items_.clear();
    const auto collation = Catalogue::CollationLanguage(Texts::LangIndex());
    furniture_ = Catalogue::LoadFurnitureItems(fileSystem_.Prefix(), collation);
    gadgets_ = Catalogue::LoadGadgetItems(fileSystem_.Prefix(), collation);
    for (const auto& item : furniture_)
        items_.push_back({ TKind::Furniture, item.get() });
    for (const auto& item : gadgets_)
        items_.push_back({ TKind::Gadget, item.get() });
}

} // namespace Cli
