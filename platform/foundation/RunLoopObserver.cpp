/*
 * Keeps a one-way validity flag under a mutex and, once it is cleared, takes the observer out of
 * the loops it was in.
 */
#include "platform/foundation/RunLoopObserver.h"

#include <utility>

namespace pf {

RunLoopObserver::RunLoopObserver(uint32_t activities, bool repeats,
                                 std::function<void(uint32_t)> callback)
    : _activities(activities), _repeats(repeats), _callback(std::move(callback)) {}
RunLoopObserver::~RunLoopObserver() = default;

void RunLoopObserver::invalidate() {
    // Leaving the loops may drop the last other reference, so this one holds the object until the
    // function returns.
    Ref<RunLoopObserver> protectedThis(this);
    {
        std::lock_guard lock(_mutex);
        _valid = false;
    }
    _loops.removeFromAll(this);
}

bool RunLoopObserver::isValid() const {
    std::lock_guard lock(_mutex);
    return _valid;
}

}  // namespace pf
