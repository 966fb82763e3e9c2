#pragma once

#include <atomic>
#include <string>

// What the conference-room display asks of the software-update director, which sits above the
// receiver: keep update checks (and the restarts they may bring) away while the card is shown.
// The system installs it with setShared(); without it nothing is held off.
class KRXOlventUpdateHoldOffInterface {
public:
    virtual ~KRXOlventUpdateHoldOffInterface() = default;

    // Each hold-off under a reason is released once under the same reason.
    virtual void holdOffUpdateChecksFor(const std::string& reason) = 0;
    virtual void releaseHoldOffUpdateChecksFor(const std::string& reason) = 0;

    // Not owned.
    static KRXOlventUpdateHoldOffInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXOlventUpdateHoldOffInterface* holdOff) {
        sharedSlot().store(holdOff, std::memory_order_release);
    }

private:
    static std::atomic<KRXOlventUpdateHoldOffInterface*>& sharedSlot() {
        static std::atomic<KRXOlventUpdateHoldOffInterface*> slot{nullptr};
        return slot;
    }
};
