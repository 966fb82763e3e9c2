#include "mediacore/runtime/LMTimer.h"

#include "mediacore/runtime/LMRunLoopTimer.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// The run-loop timer's user value is never dereferenced: a firing looks the timer up here by
// id, so a timer destroyed on another thread meanwhile is simply not found.
struct Registry {
    std::mutex mutex;
    std::map<uint32_t, pf::Weak<LMTimer>> timers;
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

LMTimer::LMTimer(Function function) : _function(std::move(function)) {}

LMTimer::~LMTimer() { cancel(); }

pf::Ref<LMTimer> LMTimer::create(double firstDelay, double repeatInterval, Function function) {
    auto timer = pf::make<LMTimer>(std::move(function));
    uint32_t id = 0;
    // Registered under the registry's lock, so a first firing cannot miss it.
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (LMRunLoopTimerCreate(nullptr, firstDelay, repeatInterval, fired, timer.get(), &id) != kLMNoErr || id == 0) {
        return nullptr;
    }
    timer->_timerID.store(id);
    registry().timers[id] = pf::Weak<LMTimer>(timer);
    return timer;
}

void LMTimer::cancel() {
    uint32_t id = _timerID.exchange(0);
    if (id == 0) return;
    (void)LMRunLoopTimerDispose(&id);
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().timers.erase(id);
}

void LMTimer::setFireDelay(double seconds) {
    uint32_t id = _timerID.load();
    if (id != 0) (void)LMRunLoopTimerSetNextFire(id, seconds);
}

bool LMTimer::isScheduled() const { return _timerID.load() != 0; }

void LMTimer::fired(uint32_t timerID, void*) {
    pf::Ref<LMTimer> timer;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto found = registry().timers.find(timerID);
        if (found != registry().timers.end()) timer = found->second.strongRef();
    }
    if (timer && timer->_function) timer->_function(timer);
}
