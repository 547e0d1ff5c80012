// SPDX-License-Identifier: MIT
#pragma once

// What the process sets up for itself before anything else runs.
namespace ProcessSetup {

// Under a file-size limit (ulimit -f) a write past it raises SIGXFSZ, which ends the
// process at once: no error box, and the temporary file of an atomic save stays behind.
// Ignored, the write fails with EFBIG instead and takes the ordinary error path, which
// names the file and removes the temporary one. The disposition is inherited by children.
void IgnoreFileSizeSignal();

} // namespace ProcessSetup
