#pragma once

#include "accounts/GXDefaultAuthenticationManager.h"
#include "platform/videoservice/YTAuthenticator.h"

// The channel's authentication manager, made once at start-up: new accounts are user-name and
// password accounts signed in through the service's sign-in, whose stored token it loads.
class WQUYTAuthenticationManager final : public GXDefaultAuthenticationManager, public YTAuthenticatorDelegate {
public:
    WQUYTAuthenticationManager();

    // Signs the current account in again with its stored password, or shows the sign-in screens.
    void authenticatorNeedsAccountAndPassword(YTAuthenticator* authenticator) override;

protected:
    ~WQUYTAuthenticationManager() override = default;
    // A signed-in account whose service credentials are gone is signed out and flagged.
    pf::Ref<GXAccount> _currentAccount() override;
    // An account that ever signed in stays, signed out, and its namesakes go; another goes.
    void _accountRemoved(GXAccount* account) override;
};
