// SPDX-License-Identifier: MIT
// WineServerRunning on both systems: a look made ahead (TServerLookAhead) where one
// serves, the back end's own look otherwise.
#include "backend.h"
#include "wineserverprobe.h"

#include <future>
#include <mutex>
#include <optional>
#include <system_error>

namespace Platform {

struct TServerLookAhead::TImpl {
    std::filesystem::path Root;
    TServerLocations Locations;
    std::shared_future<bool> Answer;
};

namespace {

std::mutex lookAheadGuard;
const TServerLookAhead::TImpl* lookAhead = nullptr; // the one that serves, if any

std::optional<bool> LookedAhead(const TWinePrefix& prefix, const TServerLocations& locations)
{
    std::shared_future<bool> answer;
    {
        const std::lock_guard<std::mutex> lock(lookAheadGuard);
        if (!lookAhead || lookAhead->Root != prefix.Root() || !(lookAhead->Locations == locations))
            return std::nullopt;
        answer = lookAhead->Answer;
    }
    return answer.get();
}

} // namespace

TServerLookAhead::TServerLookAhead(const TWinePrefix& prefix, const TServerLocations& locations)
{
    const std::lock_guard<std::mutex> lock(lookAheadGuard);
    if (lookAhead || !Backend::ServerLookMayBeMadeAhead())
        return;
    auto impl = std::make_unique<TImpl>();
    impl->Root = prefix.Root();
    impl->Locations = locations;
    try {
        impl->Answer = std::async(std::launch::async, [root = impl->Root, locations] {
            return Backend::LookForWineServer(TWinePrefix(root), locations);
        }).share();
    } catch (const std::system_error&) {
        return; // no thread: each call looks for itself
    }
    impl_ = std::move(impl);
    lookAhead = impl_.get();
}

TServerLookAhead::~TServerLookAhead()
{
    if (!impl_)
        return;
    {
        const std::lock_guard<std::mutex> lock(lookAheadGuard);
        lookAhead = nullptr;
    }
    // The thread ends with the look; an exception it threw goes with it.
    impl_->Answer.wait();
}

bool WineServerRunning(const TWinePrefix& prefix, const TServerLocations& locations)
{
    if (const std::optional<bool> answer = LookedAhead(prefix, locations))
        return *answer;
    return Backend::LookForWineServer(prefix, locations);
}

} // namespace Platform
