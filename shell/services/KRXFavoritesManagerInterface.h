#pragma once

#include <atomic>

// Favourites. The owner installs it with setShared() at start-up; while none is, the start-up step
// that needs it is logged and skipped.
class KRXFavoritesManagerInterface {
public:
    virtual ~KRXFavoritesManagerInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXFavoritesManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFavoritesManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXFavoritesManagerInterface*>& sharedSlot() {
        static std::atomic<KRXFavoritesManagerInterface*> slot{nullptr};
        return slot;
    }
};
