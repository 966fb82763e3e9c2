#pragma once

#include <atomic>

// What the radio asks of the screen saver: whether it is showing now (a track then shows no
// pop-up over it). KRXScreenSaverManager installs itself with setShared() when it is made; while
// none is installed no saver is showing.
class KRXScreenSaverStateInterface {
public:
    virtual ~KRXScreenSaverStateInterface() = default;
    virtual bool isScreenSaverShowing() const = 0;

    static bool screenSaverIsShowing() {
        const KRXScreenSaverStateInterface* state = shared();
        return state && state->isScreenSaverShowing();
    }

    // Not owned.
    static KRXScreenSaverStateInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXScreenSaverStateInterface* state) { sharedSlot().store(state, std::memory_order_release); }

private:
    static std::atomic<KRXScreenSaverStateInterface*>& sharedSlot() {
        static std::atomic<KRXScreenSaverStateInterface*> slot{nullptr};
        return slot;
    }
};
