#pragma once

#include "accounts/GXUserPasswordAuthenticationController.h"

// The user-name and password screen of an authenticator that can share credentials: before the
// questions it offers the other account's, after a success it offers to set the other account
// up with the same ones.
class KRXSharedCredentialsAuthenticationController : public GXUserPasswordAuthenticationController {
public:
    using GXUserPasswordAuthenticationController::GXUserPasswordAuthenticationController;

    bool configurePreUserPasswordOptions() override;
    bool performPostAuthenticationOperationsWithUserAccountOptionsPreviouslySet(const std::string& user,
                                                                                bool previouslySet) override;
    // Its own, longer than the resources': the other account's sign-in may run meanwhile.
    double authenticationTimeout() const override { return 600.0; }

protected:
    ~KRXSharedCredentialsAuthenticationController() override = default;
};
