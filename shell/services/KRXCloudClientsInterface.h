#pragma once

#include <atomic>

// The cloud media and radio data clients, which connect when the internet and an account are there.
// The owner installs it with setShared() at start-up; while none is, the start-up step that needs
// it is logged and skipped.
class KRXCloudClientsInterface {
public:
    virtual ~KRXCloudClientsInterface() = default;
    virtual void updateCloudClientPlaybackResolution() = 0;
    virtual void connectCloudDataClient() = 0;
    virtual void connectRadioDataClient() = 0;

    // Not owned.
    static KRXCloudClientsInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXCloudClientsInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXCloudClientsInterface*>& sharedSlot() {
        static std::atomic<KRXCloudClientsInterface*> slot{nullptr};
        return slot;
    }
};
