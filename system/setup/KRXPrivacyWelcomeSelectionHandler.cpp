/*
 * Turns a selection on a privacy welcome into a push of the full privacy splash, built from the
 * flow that the welcome links to.
 */
#include "system/setup/KRXPrivacyWelcomeSelectionHandler.h"

#include "system/setup/KRXPrivacyWelcomeController.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"

bool KRXPrivacyWelcomeSelectionHandler::handleSelectionForControl(GXControl& control) {
    auto* welcome = dynamic_cast<KRXPrivacyWelcomeController*>(&control);
    if (!welcome) return false;
    pf::Ref<ZQPrivacySplashController> splash =
        ZQPrivacySplashController::initWithFlow(pf::Ref<ZQPrivacyFlow>(welcome->linkFlow()));
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    // The selection counts as handled even when there is no splash or stack.
    if (splash && stack) stack->pushController(splash);
    return true;
}
