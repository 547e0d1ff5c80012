// SPDX-License-Identifier: MIT
#include "fewthreads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace Removal {

void ForEachOnFewThreads(std::size_t count, unsigned maxThreads, std::size_t perThread,
    const std::function<bool(std::size_t index, std::size_t worker)>& work)
{
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> stopped { false };
    auto run = [&](std::size_t worker) noexcept {
        while (!stopped.load(std::memory_order_relaxed)) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            if (!work(i, worker))
                stopped.store(true, std::memory_order_relaxed);
        }
    };
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({ std::max(1U, std::min(cores, maxThreads)),
        (count + perThread - 1) / std::max<std::size_t>(perThread, 1) });
    std::vector<std::thread> helpers;
    helpers.reserve(wanted > 1 ? wanted - 1 : 0); // only a thread's start can fail below
    try {
        for (std::size_t worker = 1; worker < wanted; ++worker)
            helpers.emplace_back(run, worker);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the work.
    }
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace Removal
