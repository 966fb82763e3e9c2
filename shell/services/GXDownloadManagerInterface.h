#pragma once

#include <atomic>

// The download manager's network download test. The owner installs it with setShared() at start-up;
// while none is, the start-up step that needs it is logged and skipped.
class GXDownloadManagerInterface {
public:
    virtual ~GXDownloadManagerInterface() = default;
    virtual void registerLumoraDownloadTestManager() = 0;

    // Not owned.
    static GXDownloadManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXDownloadManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXDownloadManagerInterface*>& sharedSlot() {
        static std::atomic<GXDownloadManagerInterface*> slot{nullptr};
        return slot;
    }
};
