#pragma once

#include <atomic>

// The media core's context and its sharing server. The owner installs it with setShared() at start-
// up; while none is, the start-up step that needs it is logged and skipped.
class VQLumoraContextInterface {
public:
    virtual ~VQLumoraContextInterface() = default;
    // Makes the media-library context.
    virtual void lumoraContext() = 0;
    virtual void initializeServer() = 0;

    // Not owned.
    static VQLumoraContextInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(VQLumoraContextInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<VQLumoraContextInterface*>& sharedSlot() {
        static std::atomic<VQLumoraContextInterface*> slot{nullptr};
        return slot;
    }
};
