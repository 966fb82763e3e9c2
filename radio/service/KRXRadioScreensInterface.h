#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXController;

// What the radio's service needs of its screens: the radio root (the navigation bar controller)
// and the create-station screen. The screens install theirs with setShared() at start-up; while
// none is installed the entry has no root to show.
class KRXRadioScreensInterface {
public:
    virtual ~KRXRadioScreensInterface() = default;

    virtual pf::Ref<GXController> makeNavigationRoot() = 0;
    virtual bool isNavigationRoot(const GXController& controller) = 0;
    virtual void switchToShowNowPlaying(GXController& navigationRoot) = 0;
    virtual bool isCreateStationScreen(const GXController& controller) { return false; }

    // Not owned.
    static KRXRadioScreensInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRadioScreensInterface* screens) { sharedSlot().store(screens, std::memory_order_release); }

private:
    static std::atomic<KRXRadioScreensInterface*>& sharedSlot() {
        static std::atomic<KRXRadioScreensInterface*> slot{nullptr};
        return slot;
    }
};
