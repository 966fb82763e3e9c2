#pragma once

#include <atomic>

// The switch for closed captions and subtitles for the deaf and hard of hearing, as the
// accessibility menu flips it. The playback engine implements it and installs it at start-up;
// while none is, the menu shows the entry unchecked and choosing it changes nothing.
class GXClosedCaptionsInterface {
public:
    virtual ~GXClosedCaptionsInterface() = default;
    virtual bool closedCaptionsAndSDHEnabled() = 0;
    virtual void setClosedCaptionsAndSDHEnabled(bool enabled) = 0;

    // Not owned.
    static GXClosedCaptionsInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXClosedCaptionsInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXClosedCaptionsInterface*>& sharedSlot() {
        static std::atomic<GXClosedCaptionsInterface*> slot{nullptr};
        return slot;
    }
};
