#pragma once

#include <atomic>
#include <functional>

// The watch-list client's onboarding: opts the user in to the watch list when needed. Start-up
// installs the watch-list client's; while none is, the store channel starts without the opt-in.
class QMKOnboardingInterface {
public:
    virtual ~QMKOnboardingInterface() = default;
    virtual void optInUserIfNeeded(std::function<void(bool optedIn)> completion) = 0;

    // Not owned.
    static QMKOnboardingInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(QMKOnboardingInterface* onboarding) { sharedSlot().store(onboarding, std::memory_order_release); }

private:
    static std::atomic<QMKOnboardingInterface*>& sharedSlot() {
        static std::atomic<QMKOnboardingInterface*> slot{nullptr};
        return slot;
    }
};
