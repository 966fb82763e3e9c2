#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// The configuration profiles as the merchant coordinator and the shell's start-up see them:
// whether one is installed, and watching for configuration changes from start-up on.
// GXProfileManager implements it and installs itself with setShared(); while none is installed no
// profile is and the start-up step that needs it is logged and skipped.
class GXProfileManagerInterface {
public:
    virtual ~GXProfileManagerInterface() = default;
    virtual bool hasProfileWithUUID(const std::string& uuid) = 0;
    virtual void startWatchingForConfigurationChanges() = 0;
    // The General settings offer the profiles row only while one is installed.
    virtual size_t installedProfileCount() { return 0; }

    // Not owned.
    static GXProfileManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXProfileManagerInterface* profiles) { sharedSlot().store(profiles, std::memory_order_release); }

private:
    static std::atomic<GXProfileManagerInterface*>& sharedSlot() {
        static std::atomic<GXProfileManagerInterface*> slot{nullptr};
        return slot;
    }
};
