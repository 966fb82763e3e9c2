#pragma once

#include <atomic>
#include <string>
#include <vector>

// The syncing key-value store and the bookmark service set up on it. The program's start-up
// services install it with setShared(); while none is, the start-up step that needs it is logged
// and skipped, and bookmarks last for the run.
class KRXSyncingKeyValueStoreInterface {
public:
    virtual ~KRXSyncingKeyValueStoreInterface() = default;
    // Each key is resolved by its owner's resolver; the bookmark prefix accepts yours.
    virtual void makeStoreAndSetUpBookmarkService(const std::string& domain, const std::string& cacheDirectory,
                                                  const std::vector<std::string>& resolvedKeys) = 0;

    // Not owned.
    static KRXSyncingKeyValueStoreInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXSyncingKeyValueStoreInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXSyncingKeyValueStoreInterface*>& sharedSlot() {
        static std::atomic<KRXSyncingKeyValueStoreInterface*> slot{nullptr};
        return slot;
    }
};
