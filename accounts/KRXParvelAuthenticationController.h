#pragma once

#include "accounts/KRXSharedCredentialsAuthenticationController.h"

// The cloud account's user-name and password sign-in. A first sign-in starts with the dialog
// that offers the store account's credentials; its failures and cancellations are told with
// the cloud service's own dialogs.
class KRXParvelAuthenticationController final : public KRXSharedCredentialsAuthenticationController {
public:
    static constexpr const char* kTextHistoryClient = "com.zelto.vimmera.halvern";

    KRXParvelAuthenticationController(pf::Ref<GXUserPasswordAuthenticator> authenticator,
                                      pf::IRef<GXAuthenticationResources> resources);

    bool configurePreUserPasswordOptions() override;
    bool handleDisplayForAuthCancelledError(const pf::Error* error) override;
    bool handleDisplayForAuthFailureErrorUserNameAttemptAuthorizationAgain(const pf::Error* error,
                                                                          const std::string& user,
                                                                          bool* tryAgain) override;

    bool suppressSignInDialog() const { return _suppressSignInDialog; }
    void setSuppressSignInDialog(bool suppress) { _suppressSignInDialog = suppress; }

protected:
    ~KRXParvelAuthenticationController() override = default;

private:
    bool _suppressSignInDialog = false;
};
