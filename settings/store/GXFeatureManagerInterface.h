#pragma once

#include <atomic>
#include <string>

// What the settings ask of the feature manager. GXFeatureManager implements it and installs
// itself with setShared(); while none is installed every feature switch is off.
class GXFeatureManagerInterface {
public:
    virtual ~GXFeatureManagerInterface() = default;

    virtual bool isFeatureEnabled(const std::string& feature) = 0;

    // Not owned.
    static GXFeatureManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXFeatureManagerInterface* manager) {
        sharedSlot().store(manager, std::memory_order_release);
    }

private:
    static std::atomic<GXFeatureManagerInterface*>& sharedSlot() {
        static std::atomic<GXFeatureManagerInterface*> slot{nullptr};
        return slot;
    }
};
