#pragma once

#include <atomic>

// What survives a file-system upgrade, and the erase of the box, at start-up. The owner installs it
// with setShared() at start-up; while none is, the start-up step that needs it is logged and
// skipped.
class HNFileSystemUpgradeInterface {
public:
    virtual ~HNFileSystemUpgradeInterface() = default;
    // Whether something was restored.
    virtual bool performRestoreAfterFileSystemUpgradeIfNeeded() = 0;
    virtual void checkForFileSystemUpgrade() = 0;
    // YES while the box is being erased: start-up stops.
    virtual bool performObliterationIfNeeded() = 0;

    // Not owned.
    static HNFileSystemUpgradeInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNFileSystemUpgradeInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNFileSystemUpgradeInterface*>& sharedSlot() {
        static std::atomic<HNFileSystemUpgradeInterface*> slot{nullptr};
        return slot;
    }
};
