#pragma once

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

// The cloud account as the cloud photo screens ask for it: its type's manager (null before start-up
// registered one), whether an account is signed in, and the sign-in a secure screen stands behind.
namespace halvernaccounts {

inline GXAuthenticationManagerInterface* manager() {
    return GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
}

inline bool isSignedIn() {
    GXAuthenticationManagerInterface* accounts = manager();
    return accounts && accounts->currentAccount();
}

inline pf::IRef<GXAuthenticatorInterface> authenticator() {
    GXAuthenticationManagerInterface* accounts = manager();
    return accounts ? accounts->authenticatorWithAccount(nullptr) : pf::IRef<GXAuthenticatorInterface>();
}

}  // namespace halvernaccounts
