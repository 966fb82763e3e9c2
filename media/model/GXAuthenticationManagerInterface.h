#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <string>

class GXAccount;
class GXAccountType;
class GXAuthenticatorInterface;

// Posted by a manager (object: its notificationObject) when a sign-in ended or its account
// changed; the user information holds the number under kGXAuthenticationManagerAccountActivityKey.
inline constexpr const char* kGXAuthenticationManagerAccountActivityNotification =
    "GXAuthenticationManagerAccountActivityNotification";
inline constexpr const char* kGXAuthenticationManagerAccountActivityKey = "GXAuthenticationManagerAccountActivity";
inline constexpr int kGXAuthenticationManagerAccountActivityAccountChanged = 0;
inline constexpr int kGXAuthenticationManagerAccountActivityEnded = 1;
inline constexpr int kGXAuthenticationManagerAccountActivityCancelled = 2;

// The authentication managers. Assets ask the manager of an account type for the authenticator
// that signs its account in; the accounts layer installs its lookup with setManagerLookup(), and
// without one there is no manager and nothing asks for a sign-in. The shell's start-up registers
// the managers by class name with the one installed with setShared(); while none is, that step is
// logged and skipped.
class GXAuthenticationManagerInterface {
public:
    virtual ~GXAuthenticationManagerInterface() = default;

    // A null account means the manager's current account.
    virtual pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount* account) = 0;
    // The account the manager signs in now; null when none.
    // Defined beside the account's class (accounts/GXAccount.cpp): the media model, which asks
    // for authenticators only, never sees that class.
    virtual pf::Ref<GXAccount> currentAccount();
    virtual void removeCurrentAccount() {}
    // The object the manager posts its notifications with.
    virtual const pf::Object* notificationObject() const { return nullptr; }
    // Makes a manager of the named class the one for its account type. Only the installed
    // registry registers; a manager of one account type has nothing to register with.
    virtual void registerManager(const std::string& className) {}

    using ManagerLookup = GXAuthenticationManagerInterface* (*)(GXAccountType* accountType);
    // Managers live as long as the process; not owned.
    static GXAuthenticationManagerInterface* managerForAccountType(GXAccountType* accountType) {
        ManagerLookup lookup = lookupSlot().load(std::memory_order_acquire);
        return lookup ? lookup(accountType) : nullptr;
    }
    static void setManagerLookup(ManagerLookup lookup) {
        lookupSlot().store(lookup, std::memory_order_release);
    }

    // The registry start-up registers the managers with. Not owned.
    static GXAuthenticationManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXAuthenticationManagerInterface* registry) {
        sharedSlot().store(registry, std::memory_order_release);
    }

private:
    static std::atomic<ManagerLookup>& lookupSlot() {
        static std::atomic<ManagerLookup> slot{nullptr};
        return slot;
    }
    static std::atomic<GXAuthenticationManagerInterface*>& sharedSlot() {
        static std::atomic<GXAuthenticationManagerInterface*> slot{nullptr};
        return slot;
    }
};
