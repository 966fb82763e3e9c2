#pragma once

#include "accounts/GXDefaultAuthenticationManager.h"

// Lanshare's sign-in: each authenticator borrows the store's, signs in with its credentials and
// offers to hand its own on to it.
class VQLumoraLanshareAuthenticationManager final : public GXDefaultAuthenticationManager {
public:
    explicit VQLumoraLanshareAuthenticationManager(pf::Ref<GXAccountManager> accounts = nullptr);

protected:
    ~VQLumoraLanshareAuthenticationManager() override;
};
