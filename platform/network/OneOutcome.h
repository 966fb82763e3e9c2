#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace pf {

// An asynchronous request's completion that runs exactly once: the first of finish() and the
// time-out (monotonic clock, on the main run loop) wins and every later one is dropped. Copies
// share the one outcome. Main thread.
template <typename... Args>
class OneOutcome {
public:
    OneOutcome() = default;
    // A peer silent for `timeoutSeconds` (0: no time-out) completes with `timeoutArguments`.
    OneOutcome(std::function<void(Args...)> done, double timeoutSeconds, std::decay_t<Args>... timeoutArguments)
        : _state(std::make_shared<State>()) {
        _state->done = std::move(done);
        if (timeoutSeconds <= 0) return;
        std::weak_ptr<State> weak = _state;
        _state->timer = Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            timeoutSeconds, false, [weak, arguments = std::make_tuple(std::move(timeoutArguments)...)](Timer*) {
                auto state = weak.lock();
                if (!state || !state->done) return;
                auto done = std::move(state->done);
                state->done = nullptr;
                std::apply(done, arguments);
            });
    }

    bool isPending() const { return _state && _state->done; }
    void finish(Args... args) const {
        if (!isPending()) return;
        auto done = std::move(_state->done);
        _state->done = nullptr;
        if (_state->timer) _state->timer->invalidate();
        done(args...);
    }
    // finish() from the main run loop's next pass, never inside the caller's own call: for a
    // request that ends where its caller cannot take the answer yet (a refusal inside the call,
    // the end of the service that made it).
    void finishLater(std::decay_t<Args>... args) const {
        RunLoop::main()->perform([outcome = *this, arguments = std::make_tuple(std::move(args)...)] {
            std::apply([&](const auto&... values) { outcome.finish(values...); }, arguments);
        });
    }

private:
    struct State {
        // An outcome nobody holds any more can never be reached by its time-out, so its timer
        // leaves the main loop with it rather than waking it for nothing.
        ~State() {
            if (timer) timer->invalidate();
        }
        std::function<void(Args...)> done;
        Ref<Timer> timer;
    };
    std::shared_ptr<State> _state;
};

// For requests kept by key, several under one key (two starts of one session): the outcomes of
// `key`, copied, since finishing one may take it out of the map.
template <typename Key, typename... Args>
std::vector<OneOutcome<Args...>> outcomesOf(const std::multimap<Key, OneOutcome<Args...>>& outcomes, const Key& key) {
    std::vector<OneOutcome<Args...>> found;
    for (auto [entry, last] = outcomes.equal_range(key); entry != last; ++entry) found.push_back(entry->second);
    return found;
}

// Takes the finished outcomes of `key` out of the map; true when another of `key` is still open.
template <typename Key, typename... Args>
bool eraseFinishedOutcomes(std::multimap<Key, OneOutcome<Args...>>& outcomes, const Key& key) {
    bool othersOpen = false;
    for (auto [entry, last] = outcomes.equal_range(key); entry != last;) {
        if (entry->second.isPending()) {
            othersOpen = true;
            ++entry;
        } else {
            entry = outcomes.erase(entry);
        }
    }
    return othersOpen;
}

}  // namespace pf
