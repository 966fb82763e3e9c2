#include "system/setup/ZQSplashSelectionHandler.h"

#include "system/setup/ZQPrivacySplashController.h"
#include "ui/controllers/GXControllerStack.h"

ZQSplashSelectionHandler::ZQSplashSelectionHandler(ZQPrivacySplashController* splashController)
    : _splashController(splashController) {}

ZQSplashSelectionHandler::~ZQSplashSelectionHandler() = default;

ZQPrivacySplashController* ZQSplashSelectionHandler::splashController() const {
    return _splashController.strongRef().get();
}

bool ZQSplashSelectionHandler::handleSelectionForControl(GXControl& control) {
    (void)control;
    pf::Ref<ZQPrivacySplashController> splash = _splashController.strongRef();
    if (splash) {
        if (GXControllerStack* stack = splash->stack()) stack->removeController(splash);
    }
    return true;
}
