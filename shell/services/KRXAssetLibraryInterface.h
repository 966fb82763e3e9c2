#pragma once

#include <atomic>
#include <string>

// The asset library. The owner installs it with setShared() at start-up; while none is, the start-
// up step that needs it is logged and skipped.
class KRXAssetLibraryInterface {
public:
    virtual ~KRXAssetLibraryInterface() = default;
    virtual void initializeWithCachePath(const std::string& path) = 0;

    // Not owned.
    static KRXAssetLibraryInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    // Left empty on the box: the box has no asset library; nothing here keeps or reads assets in
    // one, so there is no cache to set up for it.
    static void setShared(KRXAssetLibraryInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXAssetLibraryInterface*>& sharedSlot() {
        static std::atomic<KRXAssetLibraryInterface*> slot{nullptr};
        return slot;
    }
};
