#include "system/softwareupdate/KRXSWUAutoApplyController.h"

#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "ui/widgets/KRXImageUtilities.h"

pf::Ref<KRXSWUAutoApplyController> KRXSWUAutoApplyController::control() { return pf::make<KRXSWUAutoApplyController>(); }

KRXSWUAutoApplyController::KRXSWUAutoApplyController()
    : KRXSWUDownloadController(localizedStoreString("SWUpdateConfirmTitle"),
                               localizedStoreString("SWUpdateAutoApplyCancelText"), localizedStoreString("Continue"),
                               localizedStoreString("SWUpdateAutoApplyCancelButton")) {}

void KRXSWUAutoApplyController::startOperation() {
    KRXSWULog(false, "Starting auto-apply check.");
    KRXSWUpdateDirector::sharedInstance()->startUpdateCheckForAutoApply();
}

void KRXSWUAutoApplyController::cancelOperation() {
    KRXSWULog(false, "Canceling auto-apply.");
    KRXSWUpdateDirector::sharedInstance()->cancelUpdates();
}
