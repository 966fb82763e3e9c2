#pragma once

#include "platform/base/Object.h"

class GXAuthenticationController;

// Signs a user in to one account: it hands out the screen that does so. The accounts layer's
// authenticators implement it; the framework knows them only through this interface.
class GXAuthenticatorInterface {
public:
    // A new sign-in screen for the authenticator's account, or null.
    virtual pf::Ref<GXAuthenticationController> makeAuthenticationController() = 0;
    // Starts a sign-in attempt; by default nothing is asked.
    virtual void authenticate() {}
    // The screen that drives the attempt (not owned), or null.
    virtual void setAuthenticationController(GXAuthenticationController* controller) { (void)controller; }

protected:
    ~GXAuthenticatorInterface() = default;
};
