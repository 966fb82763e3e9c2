#pragma once

#include <atomic>
#include <string>
#include <vector>

// The syncing key-value store and the bookmark service set up on it. The owner installs it with
// setShared() at start-up; while none is, the start-up step that needs it is logged and skipped.
class KRXSyncingKeyValueStoreInterface {
public:
    virtual ~KRXSyncingKeyValueStoreInterface() = default;
    // Each key is resolved by its owner's resolver; the bookmark prefix accepts yours.
    virtual void makeStoreAndSetUpBookmarkService(const std::string& domain, const std::string& cacheDirectory,
                                                  const std::vector<std::string>& resolvedKeys) = 0;

    // Not owned.
    static KRXSyncingKeyValueStoreInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    // Left empty on the box: there is no key-value sync service for a syncing store to reach; the
    // bookmark service keeps the box's bookmarks in memory and the favourites stay in the default
    // key-value store.
    static void setShared(KRXSyncingKeyValueStoreInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXSyncingKeyValueStoreInterface*>& sharedSlot() {
        static std::atomic<KRXSyncingKeyValueStoreInterface*> slot{nullptr};
        return slot;
    }
};
