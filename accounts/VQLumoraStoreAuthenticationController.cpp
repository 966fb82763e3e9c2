#include "accounts/VQLumoraStoreAuthenticationController.h"

#include "accounts/VQLumoraStoreAuthenticator.h"
#include "platform/base/Format.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr int32_t kMaximumLoginAttempts = 3;

}  // namespace

VQLumoraStoreAuthenticationController::VQLumoraStoreAuthenticationController(
    pf::Ref<VQLumoraStoreAuthenticator> authenticator, pf::IRef<GXAuthenticationResources> resources)
    : GXUserPasswordAuthenticationController(pf::Ref<GXUserPasswordAuthenticator>(std::move(authenticator)),
                                             std::move(resources)) {}

VQLumoraStoreAuthenticationController::~VQLumoraStoreAuthenticationController() = default;

VQLumoraStoreAuthenticator* VQLumoraStoreAuthenticationController::storeAuthenticator() const {
    return dynamic_cast<VQLumoraStoreAuthenticator*>(_userPasswordAuthenticator());
}

bool VQLumoraStoreAuthenticationController::configurePreUserPasswordOptions() {
    VQLumoraStoreAuthenticator* store = storeAuthenticator();
    if (!store || !store->requiresSpeedTestDisclosureAgreement()) return true;
    DialogSpec spec;
    spec.title = GXLocalizedString("LumoraSpeedTestLegalDisclosureTitle");
    spec.primary = GXLocalizedString("LumoraSpeedTestLegalDisclosureText");
    spec.options = {GXLocalizedString("OK"), GXLocalizedString("Cancel")};
    spec.defaultIndex = 1;
    return runDialog(spec) == 0;
}

bool VQLumoraStoreAuthenticationController::configurePostUserPasswordOptionsWithUser(const std::string& user) {
    VQLumoraStoreAuthenticator* store = storeAuthenticator();
    if (!store || !store->shouldOfferOneClickAuthorization()) return true;
    DialogSpec spec;
    spec.title = GXLocalizedString("LumoraRememberPasswordTitle");
    spec.primary = pf::format(GXLocalizedString("LumoraRememberPasswordInstructions"), user);
    spec.options = {GXLocalizedString("Yes"), GXLocalizedString("No")};
    spec.autoDismiss = false;
    store->setOneClick(runDialog(spec) == 0);
    return true;
}

bool VQLumoraStoreAuthenticationController::handleDisplayForAuthFailureErrorUserNameAttemptAuthorizationAgain(
    const pf::Error* error, const std::string& user, bool* tryAgain) {
    (void)error;
    (void)user;
    ++_loginAttempts;
    if (tryAgain) *tryAgain = _loginAttempts < kMaximumLoginAttempts;
    return true;
}
