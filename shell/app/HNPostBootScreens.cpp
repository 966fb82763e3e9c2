/*
 * Registers one object as the provider of the post-boot screens; each make method builds a new
 * controller, so no screen state carries over from one call to the next.
 */
#include "shell/app/HNPostBootScreens.h"

#include "system/messages/KRXNewFeaturesController.h"
#include "system/setup/HNNTPStartupController.h"
#include "system/setup/HNPrivacyNoticeController.h"

void HNPostBootScreens::installStartupService() {
    // Lives until the process exits, so the registered raw pointer stays valid.
    static HNPostBootScreens screens;
    HNPostBootScreensInterface::setShared(&screens);
}

bool HNPostBootScreens::privacyNoticeNeedsToBeShown() { return HNPrivacyNoticeController::needsToBeShown(); }

pf::Ref<GXController> HNPostBootScreens::makePrivacyNoticeController() {
    return pf::make<HNPrivacyNoticeController>();
}

pf::Ref<GXController> HNPostBootScreens::makeNewFeaturesController() { return pf::make<KRXNewFeaturesController>(); }

pf::Ref<GXController> HNPostBootScreens::makeNetworkTimeController() { return pf::make<HNNTPStartupController>(); }
