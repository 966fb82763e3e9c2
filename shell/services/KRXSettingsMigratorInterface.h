#pragma once

#include <atomic>
#include <string>

// The settings migration: its clients by name, then one migration run. The owner installs it with
// setShared() at start-up; while none is, the start-up step that needs it is logged and skipped.
class KRXSettingsMigratorInterface {
public:
    virtual ~KRXSettingsMigratorInterface() = default;
    virtual void registerClient(const std::string& client) = 0;
    virtual void migrate() = 0;

    // Not owned.
    static KRXSettingsMigratorInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXSettingsMigratorInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXSettingsMigratorInterface*>& sharedSlot() {
        static std::atomic<KRXSettingsMigratorInterface*> slot{nullptr};
        return slot;
    }
};
