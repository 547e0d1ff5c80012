// SPDX-License-Identifier: MIT
#include "installation.h"

#include "hostdirectories.h"
#include "registry.h"
#include "texts.h"

#include <iterator>

namespace Cli {

const char* KindName(TKind kind)
{
    return kind == TKind::Furniture ? "furniture" : "gadget";
}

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
