#pragma once

#include <atomic>

// The application context of a running store flow, which the store's catalog keeps above the
// players. The store installs it at start-up; without one there is no context to clear.
class GXStoreApplicationContextInterface {
public:
    virtual ~GXStoreApplicationContextInterface() = default;
    virtual void clearApplicationContext() = 0;

    static GXStoreApplicationContextInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXStoreApplicationContextInterface* context) {
        sharedSlot().store(context, std::memory_order_release);
    }

private:
    static std::atomic<GXStoreApplicationContextInterface*>& sharedSlot() {
        static std::atomic<GXStoreApplicationContextInterface*> slot{nullptr};
        return slot;
    }
};

// What the player manager hands to its now-playing half (now-playing information, remote
// commands, the volume overlay, the track pop-up) and to the store flow. Every call does
// nothing until that half installs its own with GXMediaPlayerManager::setHooks.
class GXMediaPlayerManagerHooks {
public:
    virtual ~GXMediaPlayerManagerHooks() = default;

    virtual void removeTrackPopup() {}
    virtual void updateTrackPopup() {}
    // Shows the volume overlay at `volume` (0 to 1).
    virtual void showVolumeControlWithVolume(float volume) { (void)volume; }
    // Drops the application context of a running store flow.
    virtual void clearStoreApplicationContext() {}
};
