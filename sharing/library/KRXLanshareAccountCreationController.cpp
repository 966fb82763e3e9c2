#include "sharing/library/KRXLanshareAccountCreationController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/base/Format.h"
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

pf::IRef<GXAuthenticatorInterface> KRXLanshareAccountCreationController::secureResourceAuthenticator() {
    auto manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lanshare().get());
    return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
}

void KRXLanshareAccountCreationController::wasPushed() {
    GXController::wasPushed();
    auto account = GXAccountManager::sharedInstance()->preferredAccountForType(GXAccountType::lanshare().get());
    GXOptionAlertControlInterface::postAlert(
        GXLocalizedString("LNSLanshareOnTitle"), std::nullopt,
        pf::format(GXLocalizedString("LNSLanshareConnected"), account ? account->accountName() : std::string()),
        GXLocalizedString("OK"), std::nullopt, std::nullopt, 0, KRXLanshareModalIdentifier);
    // Leaves once the stack has finished pushing it.
    pf::Weak<KRXLanshareAccountCreationController> weakThis(this);
    pf::RunLoop::main()->perform([weakThis] {
        auto self = weakThis.strongRef();
        auto* stack = self ? self->stack() : nullptr;
        if (!stack) return;
        if (self->topOfStack())
            stack->popController();
        else
            stack->removeController(self);
    });
}
