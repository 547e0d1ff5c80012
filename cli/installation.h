// SPDX-License-Identifier: MIT
#pragma once

// What every command reads first: the prefix, the planner's directories and the two item
// lists in the order the window shows them.

#include "catalogueitemkind.h"
#include "itemlist.h"

#include "fileops.h"
#include "wineprefix.h"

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
    // Reads the directories and both lists; NoInstallation() tells whether the planner's
    // directories are registered.
    explicit TInstallation(Platform::TWinePrefix prefix);

    bool NoInstallation() const { return noInstallation_; }
    // With NoInstallation: the message for a user.reg that exists but cannot be read or
    // that Wine would not load, as the window words it; empty otherwise.
    const std::string& HiveProblem() const { return hiveProblem_; }
    const Platform::TWinePrefix& Prefix() const { return fileSystem_.Prefix(); }
    const Platform::TFileSystem& FileSystem() const { return fileSystem_; }
    const std::string& AgencyDir() const { return agencyDir_; }
    const std::string& ImportDir() const { return importDir_; }

    // Furniture first, then gadgets, each sorted as the window sorts it.
    const std::vector<TListedItem>& Items() const { return items_; }

    // Reads the lists again (after a deletion or a restore).
    void Reload();

private:
    Platform::TFileSystem fileSystem_;
    std::string agencyDir_;
    std::string importDir_;
    bool noInstallation_ = true;
    std::string hiveProblem_;
    Catalogue::TItemList furniture_;
    Catalogue::TItemList gadgets_;
    std::vector<TListedItem> items_;
};

} // namespace Cli
