// SPDX-License-Identifier: MIT
#pragma once

#include "hivewriter.h"
#include "prefixbuilder.h"
#include "samplehost.h"

namespace SampleHost {

// Writes the scaled items of options into the prefix and the hive: the item values, their
// script files (options.ScaleBlocksPerScript blocks each) and an Agency tree of at least
// options.ScaleFiles files in options.ScaleFolders folders. Pictures are copies of one
// small JPEG and one small BMP, so that large trees are written quickly.
void WriteScaledItems(
    TPrefixBuilder& builder, THiveWriter& hive, TSampleHost& host, const TSampleOptions& options);

} // namespace SampleHost
