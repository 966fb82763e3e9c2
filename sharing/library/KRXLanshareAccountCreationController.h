#pragma once

#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXSecureResource.h"

inline constexpr const char* KRXLanshareModalIdentifier = "KRXLanshareModalIdentifier";

// The screen other parts push to sign in to Lanshare: the stack first shows the Lanshare
// sign-in (a new account); once signed in the screen confirms the account in an alert and
// leaves.
class KRXLanshareAccountCreationController final : public GXController, public GXSecureResource {
public:
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;
    void wasPushed() override;

private:
    ~KRXLanshareAccountCreationController() override = default;
};
