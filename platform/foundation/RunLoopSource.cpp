/*
 * Keeps a pending flag and a validity flag under one mutex: signal() sets the first and then wakes
 * the loops, and takeSignal() reads and clears it in one step.
 */
#include "platform/foundation/RunLoopSource.h"

#include <utility>

namespace pf {

RunLoopSource::RunLoopSource(std::function<void()> perform) : _perform(std::move(perform)) {}
RunLoopSource::~RunLoopSource() = default;

void RunLoopSource::signal() {
    {
        std::lock_guard lock(_mutex);
        if (!_valid) return;
        _signalled = true;
    }
    _loops.wakeAll();
}

bool RunLoopSource::isSignalled() const {
    std::lock_guard lock(_mutex);
    return _signalled && _valid;
}

bool RunLoopSource::takeSignal() {
    std::lock_guard lock(_mutex);
    // Three signals before one take give true once, then false. An invalid source gives false and
    // leaves the flag as it was.
    return _valid && std::exchange(_signalled, false);
}

void RunLoopSource::invalidate() {
    Ref<RunLoopSource> protectedThis(this);
    {
        std::lock_guard lock(_mutex);
        _valid = false;
    }
    _loops.removeFromAll(this);
}

bool RunLoopSource::isValid() const {
    std::lock_guard lock(_mutex);
    return _valid;
}

}  // namespace pf
