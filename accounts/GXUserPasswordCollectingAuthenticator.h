#pragma once

#include "accounts/GXUserPasswordAuthenticator.h"

// Collects a user name and password for a service whose own requests carry them: there is no
// sign-in request, so collecting them is the sign-in.
class GXUserPasswordCollectingAuthenticator : public GXUserPasswordAuthenticator {
public:
    using GXUserPasswordAuthenticator::GXUserPasswordAuthenticator;

    bool requiresUser(std::string* user) override;

protected:
    ~GXUserPasswordCollectingAuthenticator() override = default;

    void _sendAuthenticationRequest() override { _handleAuthenticationSucceeded(); }
};
