// SPDX-License-Identifier: MIT
#pragma once

namespace SampleHost {

// What WriteSampleHost writes. The default is the demo installation.
struct TSampleOptions {
    // Write the Directories key. Without it the prefix holds the item keys and files but
    // no installation is registered.
    bool WithInstallation = true;
    // Scaled data for benchmarks in place of the demo items: ScaleFurniture furniture
    // entries, ScaleGadgets gadget entries, and ScaleFiles files in ScaleFolders folders
    // below the Agency directory (previews and textures included). Used when any is > 0.
    int ScaleFurniture = 0;
    int ScaleGadgets = 0;
    int ScaleFiles = 0;
    int ScaleFolders = 0;
    // Blocks per script file in the scaled data.
    int ScaleBlocksPerScript = 20;
    // Every 400th scaled folder is named with a full stop ("d0400.alt"), as folders of
    // some catalogues are.
    bool DottedFolders = false;

    bool Scaled() const
    {
        return ScaleFurniture > 0 || ScaleGadgets > 0 || ScaleFiles > 0 || ScaleFolders > 0;
    }
};

} // namespace SampleHost
