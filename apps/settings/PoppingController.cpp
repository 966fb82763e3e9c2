#include "apps/settings/PoppingController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "apps/settings/SettingsScreens.h"
#include "platform/foundation/DispatchQueue.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

void PoppingController::registerScreen() {
    SettingsScreens::registerScreen("PoppingController", [] { return pf::Ref<GXController>(pf::make<PoppingController>()); });
}

pf::IRef<GXAuthenticatorInterface> PoppingController::secureResourceAuthenticator() {
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
}

void PoppingController::wasPushed() {
    GXController::wasPushed();
    pf::Weak<PoppingController> weak(this);
    pf::DispatchQueue::main()->async([weak] {
        auto self = weak.strongRef();
        if (!self) return;
        if (GXControllerStack* stack = self->stack()) stack->removeController(pf::Ref<GXController>(self));
    });
}
