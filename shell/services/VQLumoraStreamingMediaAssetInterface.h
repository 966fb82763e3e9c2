#pragma once

#include <atomic>

// The media core's streaming asset, made the implementation of the framework's streaming assets.
// The owner installs it with setShared() at start-up; while none is, the start-up step that needs
// it is logged and skipped.
class VQLumoraStreamingMediaAssetInterface {
public:
    virtual ~VQLumoraStreamingMediaAssetInterface() = default;
    virtual void installAsImplementationClass() = 0;

    // Not owned.
    static VQLumoraStreamingMediaAssetInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(VQLumoraStreamingMediaAssetInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<VQLumoraStreamingMediaAssetInterface*>& sharedSlot() {
        static std::atomic<VQLumoraStreamingMediaAssetInterface*> slot{nullptr};
        return slot;
    }
};
