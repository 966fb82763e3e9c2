#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"

#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"

#include <limits>

namespace duzuraz::util {

PeriodicAction::PeriodicAction(const std::string& name, uint64_t periodSeconds, bool repeat)
    : mName(name), mPeriod(periodSeconds), mRepeat(repeat) {}

void PeriodicAction::setPeriod(uint64_t periodSeconds) {
    PeriodicWorker* worker = mWorker.load();
    if (!worker) {
        mPeriod = periodSeconds;
        setLastActionTime();
        return;
    }
    DURAdiroz::ScopedLock guard(worker->mActionLock);
    mPeriod = periodSeconds;
    setLastActionTime();
    worker->mWakeUp.broadcast();
}

void PeriodicAction::changePeriod(uint64_t periodSeconds) {
    mPeriod = periodSeconds;
    if (PeriodicWorker* worker = mWorker.load()) worker->notifyActionChanged();
}

void PeriodicAction::setLastActionTime() { mLastActionMs = DURAdiroz::Time::mono().ms(); }

DURAdiroz::Time PeriodicAction::nextActionTime() const {
    const uint64_t period = mPeriod.load();
    const uint64_t last = mLastActionMs.load();
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // A period of centuries must not wrap round to "due now".
    if (period > (kMax - last) / 1000) return DURAdiroz::Time::fromMs(kMax);
    return DURAdiroz::Time::fromMs(last + period * 1000);
}

}  // namespace duzuraz::util
