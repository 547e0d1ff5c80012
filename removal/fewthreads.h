// SPDX-License-Identifier: MIT
#pragma once

// Work over many files shared by a few threads: reading and checksumming files is the
// kernel's copying and opening, which gains from a few cores and no more.

#include <cstddef>
#include <functional>

namespace Removal {

// Calls work(index, worker) once for every index below count, on up to maxThreads threads,
// the calling one included, and returns when every call is done. Fewer threads run when
// there are fewer than perThread indexes a thread, or when no more can be started. worker
// (0 for the calling thread, below maxThreads) tells a call whose state it may use. work
// must not throw; it may return false to stop handing out indexes past the current ones.
void ForEachOnFewThreads(std::size_t count, unsigned maxThreads, std::size_t perThread,
    const std::function<bool(std::size_t index, std::size_t worker)>& work);

} // namespace Removal
