#pragma once

#include <atomic>
#include <string>

// What the merchant coordinator asks of the configuration profiles: whether one is installed.
// GXProfileManager implements it and installs itself with setShared(); while none is installed no
// profile is.
class GXProfileManagerInterface {
public:
    virtual ~GXProfileManagerInterface() = default;
    virtual bool hasProfileWithUUID(const std::string& uuid) = 0;

    // Not owned.
    static GXProfileManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXProfileManagerInterface* profiles) { sharedSlot().store(profiles, std::memory_order_release); }

private:
    static std::atomic<GXProfileManagerInterface*>& sharedSlot() {
        static std::atomic<GXProfileManagerInterface*> slot{nullptr};
        return slot;
    }
};
