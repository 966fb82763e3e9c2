#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXAccount;
class GXAccountType;
class GXAuthenticator;

// What assets ask of the authentication managers: the manager of an account type makes the
// authenticator that signs its account in. The accounts layer installs its lookup with
// setManagerLookup(); without one there is no manager and nothing asks for a sign-in.
class GXAuthenticationManagerInterface {
public:
    virtual ~GXAuthenticationManagerInterface() = default;

    // A null account means the manager's current account.
    virtual pf::IRef<GXAuthenticator> authenticatorWithAccount(GXAccount* account) = 0;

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
