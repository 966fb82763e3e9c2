#include "channels/screens/SwapOnPushController.h"

#include "ui/controllers/GXControllerStack.h"

void SwapOnPushController::wasPushed() {
    GXController::wasPushed();
    GXControllerStack* owner = stack();
    if (!owner) return;
    pf::Ref<GXController> next = _controllerCreator ? _controllerCreator() : nullptr;
    // Only this placeholder leaves: whatever may have been pushed above it meanwhile stays.
    if (next)
        owner->replaceController(pf::Ref<GXController>(this), next);
    else
        owner->removeController(pf::Ref<GXController>(this));
}
