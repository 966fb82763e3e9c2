#pragma once

#include <atomic>
#include <string>

// The screen saver's photo collection: the type stored in the settings, and the default photo
// collection. The owner installs it with setShared() at start-up; while none is, the start-up step
// that needs it is logged and skipped.
class KRXScreenSaverPhotosInterface {
public:
    virtual ~KRXScreenSaverPhotosInterface() = default;
    virtual std::string screenSaverTypeOfStoredCollection() = 0;
    virtual void useDefaultPhotosCollection() = 0;

    // Not owned.
    static KRXScreenSaverPhotosInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXScreenSaverPhotosInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXScreenSaverPhotosInterface*>& sharedSlot() {
        static std::atomic<KRXScreenSaverPhotosInterface*> slot{nullptr};
        return slot;
    }
};
