#pragma once

#include <atomic>

// The audio devices. The owner installs it with setShared() at start-up; while none is, the start-
// up step that needs it is logged and skipped.
class GXAudioDeviceManagerInterface {
public:
    virtual ~GXAudioDeviceManagerInterface() = default;
    virtual void initializeAudio() = 0;

    // Not owned.
    static GXAudioDeviceManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXAudioDeviceManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXAudioDeviceManagerInterface*>& sharedSlot() {
        static std::atomic<GXAudioDeviceManagerInterface*> slot{nullptr};
        return slot;
    }
};
