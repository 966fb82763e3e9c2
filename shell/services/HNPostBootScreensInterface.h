#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXController;

// The screens shown once the box is up: the conference-room display, the privacy notice and what is
// new, and the wait for the network time before them. The owner installs it with setShared() at start-up; while none is, the start-up step that
// needs it is logged and skipped.
class HNPostBootScreensInterface {
public:
    virtual ~HNPostBootScreensInterface() = default;
    virtual void autoshowConferenceRoomDisplayIfNeeded() = 0;
    virtual bool privacyNoticeNeedsToBeShown() = 0;
    virtual pf::Ref<GXController> makePrivacyNoticeController() = 0;
    virtual pf::Ref<GXController> makeNewFeaturesController() = 0;
    // The screen that waits for the network time; none until that screen exists.
    virtual pf::Ref<GXController> makeNetworkTimeController() { return nullptr; }

    // Not owned.
    static HNPostBootScreensInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNPostBootScreensInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNPostBootScreensInterface*>& sharedSlot() {
        static std::atomic<HNPostBootScreensInterface*> slot{nullptr};
        return slot;
    }
};
