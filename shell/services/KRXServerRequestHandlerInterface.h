#pragma once

#include <atomic>

// The handler of DAAP and DACP requests. The owner installs it with setShared() at start-up; while
// none is, the start-up step that needs it is logged and skipped.
class KRXServerRequestHandlerInterface {
public:
    virtual ~KRXServerRequestHandlerInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXServerRequestHandlerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXServerRequestHandlerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXServerRequestHandlerInterface*>& sharedSlot() {
        static std::atomic<KRXServerRequestHandlerInterface*> slot{nullptr};
        return slot;
    }
};
