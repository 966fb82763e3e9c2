#pragma once

#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::zado {
class IZadoInternal;
}

namespace duzuraz::util {

class PeriodicWorker;

// A recurring or one-shot piece of control-protocol work, run by the periodic worker when its
// period has passed since it last ran.
class PeriodicAction {
public:
    PeriodicAction(const std::string& name, uint64_t periodSeconds, bool repeat);
    virtual ~PeriodicAction() = default;
    PeriodicAction(const PeriodicAction&) = delete;
    PeriodicAction& operator=(const PeriodicAction&) = delete;

    // Runs on the worker's thread, with no lock of the worker held.
    virtual void execute(const std::shared_ptr<zado::IZadoInternal>& zado) = 0;

    const std::string& name() const { return mName; }
    bool repeat() const { return mRepeat; }
    // Restarts the period from now and makes the worker reschedule.
    void setPeriod(uint64_t periodSeconds);
    // Keeps the time of the last run and makes the worker, once submitted, work out its wait
    // again; before submission the new period simply counts from the submission.
    void changePeriod(uint64_t periodSeconds);
    void setLastActionTime();
    // On the monotonic clock.
    DURAdiroz::Time nextActionTime() const;
    uint64_t period() const { return mPeriod.load(); }

private:
    friend class PeriodicWorker;

    const std::string mName;
    std::atomic<uint64_t> mPeriod;
    std::atomic<uint64_t> mLastActionMs{0};
    std::atomic<PeriodicWorker*> mWorker{nullptr};
    bool mCountedNow = false;  // counted among the worker's actions to run at once
    const bool mRepeat;
};

}  // namespace duzuraz::util
