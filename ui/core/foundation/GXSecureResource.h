#pragma once

#include "platform/base/Object.h"

class GXAuthenticatorInterface;

// Implemented by screens and assets that need a signed-in account.
class GXSecureResource {
public:
    // The authenticator of the account needed, or null when none is needed now.
    virtual pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() = 0;

protected:
    ~GXSecureResource() = default;
};
