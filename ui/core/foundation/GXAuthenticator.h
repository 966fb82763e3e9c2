#pragma once

#include "platform/base/Object.h"

class GXAuthenticationController;

// Signs a user in to one account: it hands out the screen that does so.
class GXAuthenticator {
public:
    // A new sign-in screen for the authenticator's account, or null.
    virtual pf::Ref<GXAuthenticationController> makeAuthenticationController() = 0;
    // Asks the user to sign in again, where the authenticator can do so without a screen of the
    // caller's; by default nothing is asked.
    virtual void authenticate() {}

protected:
    ~GXAuthenticator() = default;
};
