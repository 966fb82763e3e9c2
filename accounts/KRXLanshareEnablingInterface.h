#pragma once

#include <atomic>
#include <optional>
#include <string>

// Posted when a request for the Lanshare group has ended (user info "isZVA2Account", a boolean:
// the group's account verifies by code), and when the Lanshare accounts changed.
inline constexpr const char* LNSGroupIDRequestFinishedNotification = "LNSGroupIDRequestFinishedNotification";
inline constexpr const char* LNSAccountsChangedNotification = "LNSAccountsChangedNotification";

// The Lanshare manager as the Lanshare sign-in sees it: it asks the store for the account's
// Lanshare group and posts LNSGroupIDRequestFinishedNotification once, whatever the outcome.
// The credentials go only over https to a host of the verified store bag, and never into a log.
// The Lanshare manager installs it with setShared(); while none is, a Lanshare sign-in fails at once.
class KRXLanshareEnablingInterface {
public:
    virtual ~KRXLanshareEnablingInterface() = default;
    virtual void enableLanshareWithAccountNameAndPassword(const std::string& accountName, const std::string& password) = 0;
    // The group of the signed-in account; none while Lanshare is off.
    virtual std::optional<std::string> lnsGroupID() = 0;

    // Not owned.
    static KRXLanshareEnablingInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXLanshareEnablingInterface* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXLanshareEnablingInterface*>& sharedSlot() {
        static std::atomic<KRXLanshareEnablingInterface*> slot{nullptr};
        return slot;
    }
};
