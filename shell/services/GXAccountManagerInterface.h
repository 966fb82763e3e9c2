#pragma once

#include <atomic>
#include <string>

// The account classes by type, the stored accounts, and the names earlier versions archived
// accounts under. The owner installs it with setShared() at start-up; while none is, the start-up
// step that needs it is logged and skipped.
class GXAccountManagerInterface {
public:
    virtual ~GXAccountManagerInterface() = default;
    virtual void substituteArchivedClassName(const std::string& archivedName, const std::string& className) = 0;
    virtual void registerClassForType(const std::string& className, const std::string& type) = 0;
    virtual void setupAccounts() = 0;
    // Opens the platform's account store ahead of the first sign-in.
    virtual void openPlatformAccountStore() = 0;

    // Not owned.
    static GXAccountManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXAccountManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXAccountManagerInterface*>& sharedSlot() {
        static std::atomic<GXAccountManagerInterface*> slot{nullptr};
        return slot;
    }
};
