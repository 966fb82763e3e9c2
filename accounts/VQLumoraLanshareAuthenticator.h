#pragma once

#include "accounts/KRXSharedCredentialsAuthenticator.h"

namespace pf {
class Notification;
}

// Signs in to Lanshare, as a rule with the store's name and password: the store authenticator
// signs in first and its credentials serve the Lanshare request, which also makes the store
// sign-in one-click.
class VQLumoraLanshareAuthenticator final : public KRXSharedCredentialsAuthenticator {
public:
    // initWithAccount:sharedAuthenticator:
    VQLumoraLanshareAuthenticator(pf::Ref<GXAccount> account, pf::Ref<GXUserPasswordAuthenticator> storeAuthenticator);

    void setSharedCredentials() override;
    bool shouldResetPasswordOnAuthenticationError(const pf::Error* error) override;
    bool promptsForExistingAccount() override { return true; }

    void _lanshareAuthenticationFinished(pf::Notification* notification);

protected:
    ~VQLumoraLanshareAuthenticator() override;

    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override;
    void _sendAuthenticationRequest() override;

private:
    void stopObserving();

    std::mutex _observerLock;
    pf::Ref<pf::Object> _observer;
};
