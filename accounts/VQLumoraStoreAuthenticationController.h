#pragma once

#include "accounts/GXUserPasswordAuthenticationController.h"

#include <cstdint>

class VQLumoraStoreAuthenticator;

// The store's sign-in screen: the speed test's disclosure before the questions, the offer to
// remember the password for purchases after them on a first sign-in, and three tries at most.
class VQLumoraStoreAuthenticationController final : public GXUserPasswordAuthenticationController {
public:
    VQLumoraStoreAuthenticationController(pf::Ref<VQLumoraStoreAuthenticator> authenticator,
                                          pf::IRef<GXAuthenticationResources> resources);

    int32_t loginAttempts() const { return _loginAttempts; }

    bool configurePreUserPasswordOptions() override;
    bool configurePostUserPasswordOptionsWithUser(const std::string& user) override;
    bool handleDisplayForAuthFailureErrorUserNameAttemptAuthorizationAgain(const pf::Error* error, const std::string& user,
                                                                          bool* tryAgain) override;

private:
    ~VQLumoraStoreAuthenticationController() override;
    VQLumoraStoreAuthenticator* storeAuthenticator() const;

    int32_t _loginAttempts = 0;
};
