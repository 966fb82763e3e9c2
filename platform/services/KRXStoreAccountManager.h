#pragma once

#include <atomic>
#include <optional>
#include <string>

// The store's account store, as far as the settings need it. The store layer installs its object
// with setShared(); until then no account is active.
class KRXStoreAccountManager {
public:
    virtual ~KRXStoreAccountManager() = default;

    // The active account's name, or nullopt when nobody is signed in.
    virtual std::optional<std::string> activeAccountName() = 0;

    // Not owned.
    static KRXStoreAccountManager* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXStoreAccountManager* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXStoreAccountManager*>& sharedSlot() {
        static std::atomic<KRXStoreAccountManager*> slot{nullptr};
        return slot;
    }
};
