#pragma once

#include <atomic>

class KRXDataServer;

// What the screen saver asks of the shared-library manager: to connect to a computer's library
// (the manager makes and connects its clients). The sharing layer installs its manager with
// setShared(); until then nothing is connected.
class KRXLNSManager {
public:
    virtual ~KRXLNSManager() = default;

    virtual void connectToServer(KRXDataServer* server) = 0;

    // Not owned.
    static KRXLNSManager* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXLNSManager* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXLNSManager*>& sharedSlot() {
        static std::atomic<KRXLNSManager*> slot{nullptr};
        return slot;
    }
};
