#include "accounts/KRXParvelAuthenticationController.h"

#include "accounts/GXAccount.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticator.h"
#include "accounts/KRXParvelSignInController.h"
#include "platform/services/KRXDevice.h"
#include "ui/controllers/GXDialog.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <atomic>

namespace {

// Typed cloud user names are remembered, up to 20.
void registerHistoryClient() {
    static std::atomic<bool> registered{false};
    GXTextEntryHistoryInterface* history = GXTextEntryHistoryInterface::shared();
    if (!history || registered.exchange(true)) return;
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
        KRXParvelAuthenticationController::kTextHistoryClient, {"logInUserName"}, 20);
}

std::string reasonOf(const pf::Error* error) {
    if (!error) return {};
    const pf::Value& reason = error->userInfo()[pf::PFLocalizedFailureReasonErrorKey];
    return reason.isString() ? reason.stringValue() : std::string();
}

}  // namespace

KRXParvelAuthenticationController::KRXParvelAuthenticationController(
    pf::Ref<GXUserPasswordAuthenticator> authenticator, pf::IRef<GXAuthenticationResources> resources)
    : KRXSharedCredentialsAuthenticationController(std::move(authenticator), std::move(resources)) {
    registerHistoryClient();
}

bool KRXParvelAuthenticationController::configurePreUserPasswordOptions() {
    auto* cloud = dynamic_cast<KRXParvelAuthenticator*>(_userPasswordAuthenticator());
    pf::Ref<GXAccount> account = cloud ? cloud->account() : nullptr;
    if (!cloud || !account || account->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue()) return true;
    auto dialog = pf::make<KRXParvelSignInController>(_suppressSignInDialog);
    if (!dialog->canDisplay()) return true;
    GXDialog::postModalDialogWithControllerIdentifier(dialog, KRXParvelSignInController::kDialogIdentifier);
    int32_t response = dialog->response();
    if (response == 0 && cloud->canUseSharedCredentials(nullptr)) {
        if (KRXParvelAccount* parvel = cloud->parvelAccount()) parvel->setForceAuthentication(true);
        cloud->useSharedCredentials();
    }
    return response != -1;
}

bool KRXParvelAuthenticationController::handleDisplayForAuthCancelledError(const pf::Error* error) {
    if (KRXDevice::isStoreDemoMode()) return false;
    pf::Ref<GXAuthenticationManager> manager =
        _userPasswordAuthenticator() ? _userPasswordAuthenticator()->manager() : nullptr;
    pf::Ref<GXAccount> preferred = manager ? manager->currentAccount() : nullptr;
    if (!preferred || !preferred->accountOptionsSet()) return false;
    DialogSpec spec;
    spec.title = localizedStoreString("ParvelNotAvailableTitle");
    std::string reason = reasonOf(error);
    spec.primary = reason.empty() ? text("authenticationFailureInstructions") : reason;
    spec.secondary = localizedStoreString("ParvelMoreInfo");
    spec.options = {localizedStoreString("SignOut"), localizedStoreString("OK")};
    spec.defaultIndex = 1;
    if (runDialog(spec) == 0) manager->removeCurrentAccount();
    return true;
}

bool KRXParvelAuthenticationController::handleDisplayForAuthFailureErrorUserNameAttemptAuthorizationAgain(
    const pf::Error* error, const std::string& user, bool* tryAgain) {
    (void)user;
    DialogSpec spec;
    spec.title = text("authenticationFailureTitle");
    std::string message = reasonOf(error);
    if (message.empty() && error) message = error->localizedDescription();
    spec.primary = message.empty() ? text("authenticationFailureInstructions") : message;
    spec.secondary = localizedStoreString("ParvelMoreInfo");
    spec.options = {localizedStoreString("OK")};
    spec.autoDismiss = true;
    spec.autoDismissIndex = 0;
    int64_t chosen = runDialog(spec);
    if (tryAgain) *tryAgain = chosen == 0;
    return true;
}
