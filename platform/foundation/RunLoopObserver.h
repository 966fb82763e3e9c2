#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/LoopSet.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace pf {

// Watches a loop's activities: entering a run, going to sleep, waking, leaving a run.
class RunLoopObserver final : public Object {
public:
    enum Activity : uint32_t {
        Entry = 1u << 0,
        BeforeWaiting = 1u << 5,
        AfterWaiting = 1u << 6,
        Exit = 1u << 7,
        AllActivities = 0x0FFFFFFFu,
    };

    // `activities` is a mask of Activity; a non-repeating observer goes after its first call.
    RunLoopObserver(uint32_t activities, bool repeats,
                    std::function<void(uint32_t activity)> callback);

    uint32_t activities() const { return _activities; }
    bool repeats() const { return _repeats; }
    void invalidate();
    bool isValid() const;

private:
    ~RunLoopObserver() override;
    friend class RunLoop;

    const uint32_t _activities;
    const bool _repeats;
    const std::function<void(uint32_t)> _callback;
    mutable std::mutex _mutex;
    bool _valid = true;
    LoopSet _loops;
};

}  // namespace pf
