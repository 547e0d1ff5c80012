// SPDX-License-Identifier: MIT
#pragma once

#include "assetfile.h"
#include "catalogueitemkind.h"

#include <filesystem>
#include <string>
#include <vector>

namespace SampleHost {

using Host::TItemKind;

// One installed item as written: its registry value, its block and the files it owns.
// Strings are CP1252, as the program holds them.
struct TSampleItem {
    TItemKind Kind = TItemKind::Furniture;
    std::string ValueName;
    std::string BlockName; // ValueName up to its first ":"
    std::string DisplayText;
    std::string HeaderName; // as collected from the script: lower case, "furn"/"serv" prefix
    std::filesystem::path ScriptFile;
    // The item's block is its script file's only block: deleting the item deletes the file.
    bool SoleBlock = false;
    // Every file on disk that the block names (in JPG\, BMP\, Srf\ and their non-dotted
    // subfolders) and its preview pictures. Copies in dotted subfolders are not listed
    // here: they are in TSampleHost::Untouchable.
    std::vector<TAssetFile> Assets;
    // The picture the preview lookup finds first for this item; empty when it has none.
    std::filesystem::path PreviewFile;
};

} // namespace SampleHost
