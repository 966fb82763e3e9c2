#pragma once

#include <atomic>
#include <string>

// The player classes registered with the player manager by name, and the wireless-audio player made
// once. The owner installs it with setShared() at start-up; while none is, the start-up step that
// needs it is logged and skipped.
class GXMediaPlayerRegistrationInterface {
public:
    virtual ~GXMediaPlayerRegistrationInterface() = default;
    virtual void registerPlayerClass(const std::string& className) = 0;
    virtual void makeMelviraAudioPlayer() = 0;

    // Not owned.
    static GXMediaPlayerRegistrationInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXMediaPlayerRegistrationInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXMediaPlayerRegistrationInterface*>& sharedSlot() {
        static std::atomic<GXMediaPlayerRegistrationInterface*> slot{nullptr};
        return slot;
    }
};
