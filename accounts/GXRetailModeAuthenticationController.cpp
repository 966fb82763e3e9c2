#include "accounts/GXRetailModeAuthenticationController.h"

#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

void GXRetailModeAuthenticationController::controlWasActivated() {
    pf::Ref<GXRetailModeAuthenticationController> protectedThis(this);
    GXAuthenticationController::controlWasActivated();
    GXControllerStack* owner = stack();
    if (!owner) return;
    owner->replaceController(pf::Ref<GXController>(this),
                             GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
                                 3, std::nullopt, GXLocalizedString("FeatureNotAvailableInRetailMode"), std::nullopt));
}
