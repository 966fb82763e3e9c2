#pragma once

#include "accounts/GXAccount.h"
#include "platform/base/Object.h"

#include <atomic>

class GXAccount;
class GXAccountType;
class GXAuthenticator;

// Posted by a manager (object: its notificationObject) when a sign-in ended or its account
// changed; the user information holds the number under kGXAuthenticationManagerAccountActivityKey.
inline constexpr const char* kGXAuthenticationManagerAccountActivityNotification =
    "GXAuthenticationManagerAccountActivityNotification";
inline constexpr const char* kGXAuthenticationManagerAccountActivityKey = "GXAuthenticationManagerAccountActivity";
inline constexpr int kGXAuthenticationManagerAccountActivityAccountChanged = 0;
inline constexpr int kGXAuthenticationManagerAccountActivityEnded = 1;
inline constexpr int kGXAuthenticationManagerAccountActivityCancelled = 2;

// What assets ask of the authentication managers: the manager of an account type makes the
// authenticator that signs its account in. The accounts layer installs its lookup with
// setManagerLookup(); without one there is no manager and nothing asks for a sign-in.
class GXAuthenticationManagerInterface {
public:
    virtual ~GXAuthenticationManagerInterface() = default;

    // A null account means the manager's current account.
    virtual pf::IRef<GXAuthenticator> authenticatorWithAccount(GXAccount* account) = 0;
    // The account the manager signs in now; null when none.
    virtual pf::Ref<GXAccount> currentAccount() { return nullptr; }
    virtual void removeCurrentAccount() {}
    // The object the manager posts its notifications with.
    virtual const pf::Object* notificationObject() const { return nullptr; }

    using ManagerLookup = GXAuthenticationManagerInterface* (*)(GXAccountType* accountType);
    // Managers live as long as the process; not owned.
    static GXAuthenticationManagerInterface* managerForAccountType(GXAccountType* accountType) {
        ManagerLookup lookup = lookupSlot().load(std::memory_order_acquire);
        return lookup ? lookup(accountType) : nullptr;
    }
    static void setManagerLookup(ManagerLookup lookup) {
        lookupSlot().store(lookup, std::memory_order_release);
    }

private:
    static std::atomic<ManagerLookup>& lookupSlot() {
        static std::atomic<ManagerLookup> slot{nullptr};
        return slot;
    }
};
