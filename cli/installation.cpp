// SPDX-License-Identifier: MIT
#include "installation.h"

#include "clitexts.h"
#include "hostdirectories.h"
#include "plannerkeys.h"
#include "registry.h"
#include "texts.h"
#include "textutil.h"

#include <iterator>

namespace Cli {

namespace {

// "The registry file %s cannot be read: %s", with the reason the window gives.
std::string HiveProblemText(const Host::THostDirectories& directories)
{
    using Texts::Txt;
    // The cases supply just the reason; the sentence with the file's name is put around it after
    // the switch. None returns at once, so an empty result means that there is no problem to
    // report. System texts are UTF-8 and are converted, as the other texts are CP1252.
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
        reason = Texts::Fill(Texts::TxtHiveForeignArch,
            { Platform::Utf8ToCp1252(directories.HiveArch), Platform::Utf8ToCp1252(directories.SystemArch) });
        break;
    }
    return Texts::Fill(Texts::TxtHiveUnreadable, { Platform::Utf8ToCp1252(directories.HiveFile), reason });
}

} // namespace

// hiveScope_ is declared before fileSystem_ and so is built first: the scope is already in place
// when the body reads the directories. The order of these members therefore matters.
TInstallation::TInstallation(Platform::TWinePrefix prefix, bool readsLists)
    : hiveScope_(readsLists
            ? std::vector<std::string>(std::begin(Host::kStartUpKeys), std::end(Host::kStartUpKeys))
            : std::vector<std::string> { Host::kDirectoriesKey })
    , fileSystem_(std::move(prefix))
{
    const Host::THostDirectories directories = Host::ReadDirectories(fileSystem_.Prefix());
    agencyDir_ = directories.AgencyDir;
    importDir_ = directories.ImportDir;
    noInstallation_ = directories.NoInstallation;
    hiveProblem_ = HiveProblemText(directories);
}

const std::vector<TListedItem>& TInstallation::Items() const
{
    // Reload changes only mutable members, which is why the const_cast is sound even on a const
    // object. Without an installation nothing is read and the list stays empty.
    if (!loaded_ && !noInstallation_)
        const_cast<TInstallation*>(this)->Reload();
    return items_;
}

std::optional<TListedItem> TInstallation::FindValue(std::string_view name)
{
    if (noInstallation_ || name.empty())
        return std::nullopt;
    std::optional<TListedItem> found;
    int holders = 0;
    // Both keys are searched even after a hit, because a name found in both is ambiguous and must
    // not go to the furniture item just for coming first.
    for (const auto& [kind, key] : { std::pair { TKind::Furniture, Host::kFurnitureKey },
             std::pair { TKind::Gadget, Host::kGadgetsKey } }) {
        Platform::TRegistry registry(fileSystem_.Prefix());
        if (!registry.OpenKeyReadOnly(key, name) || !registry.ValueExists(name))
            continue;
        ++holders;
        std::string text;
        try {
            text = registry.ReadString(name);
        } catch (const Platform::ERegistryError&) {
            return std::nullopt; // not text: no item, whatever the other key holds
        }
        // The key finds names ignoring case; the name must be the value's own.
        if (registry.StoredName(name) != name)
            return std::nullopt;
        // found_ owns the item, so the pointer stays valid after the return. Reload does not touch
        // found_, so unlike the items of Items() this one also outlasts a reload.
        found = TListedItem { kind, &found_.Add(name, text) };
    }
    if (holders != 1)
        return std::nullopt;
    return found;
}

void TInstallation::Reload()
{
    loaded_ = true;
    // items_ holds bare pointers into furniture_ and gadgets_, so it is emptied before those lists
    // are replaced. Pointers that callers took from Items() earlier are invalid from here on;
    // whatever must survive has to be copied first.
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
