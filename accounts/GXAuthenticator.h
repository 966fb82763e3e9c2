#pragma once

#include "platform/base/Object.h"

class GXAuthenticationController;

// Signs a user in to one account: it hands out the screen that does so.
class GXAuthenticator {
public:
    // A new sign-in screen for the authenticator's account, or null.
    virtual pf::Ref<GXAuthenticationController> makeAuthenticationController() = 0;

protected:
    ~GXAuthenticator() = default;
};
