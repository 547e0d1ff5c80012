// SPDX-License-Identifier: MIT
#pragma once

// What every command reads first: the prefix, the planner's directories and the two item
// lists in the order the window shows them.

#include "catalogueitemkind.h"
#include "itemlist.h"

#include "fileops.h"
#include "registry.h"
#include "wineprefix.h"

#include <optional>
#include <string_view>

#include <string>
#include <vector>

namespace Cli {

using TKind = Host::TItemKind;
using Host::KindName;

// One listed item with its kind.
struct TListedItem {
    TKind Kind = TKind::Furniture;
    const Catalogue::TMoebelItem* Item = nullptr;
};

class TInstallation final {
public:
    // Reads the directories; NoInstallation() tells whether the planner's directories are
    // registered. The lists are read when first asked for.
    // readsLists: the lists will be read, so the pass over the hive that finds the
    // directories gathers both keys too; otherwise the lists are read when asked for.
    explicit TInstallation(Platform::TWinePrefix prefix, bool readsLists = true);

    bool NoInstallation() const { return noInstallation_; }
    // With NoInstallation: the message for a user.reg that exists but cannot be read or
    // that Wine would not load, as the window words it; empty otherwise.
    const std::string& HiveProblem() const { return hiveProblem_; }
    const Platform::TWinePrefix& Prefix() const { return fileSystem_.Prefix(); }
    const Platform::TFileSystem& FileSystem() const { return fileSystem_; }
    const std::string& AgencyDir() const { return agencyDir_; }
    const std::string& ImportDir() const { return importDir_; }

    // Furniture first, then gadgets, each sorted as the window sorts it.
    const std::vector<TListedItem>& Items() const;

    // The item whose registry value is named exactly name (CP1252), when exactly one of
    // the two keys holds such a text value: found in the key without reading, let alone
    // sorting, every value of the lists. Nothing otherwise (no such value, one in each
    // key, a value that is not text): the lists decide then.
    std::optional<TListedItem> FindValue(std::string_view name);

    // Reads the lists again (after a deletion or a restore).
    void Reload();

private:
    // The directories and both keys come from one hive: read once, with all three keys
    // found in one pass over it.
    Platform::THiveReadScope hiveScope_;
    Platform::TFileSystem fileSystem_;
    std::string agencyDir_;
    std::string importDir_;
    bool noInstallation_ = true;
    std::string hiveProblem_;
    mutable bool loaded_ = false;
    mutable Catalogue::TItemList furniture_;
    mutable Catalogue::TItemList gadgets_;
    mutable std::vector<TListedItem> items_;
    Catalogue::TItemList found_; // FindValue's items
};

} // namespace Cli
