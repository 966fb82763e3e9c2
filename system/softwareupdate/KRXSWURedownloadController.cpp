#include "system/softwareupdate/KRXSWURedownloadController.h"

#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUProgressView.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

class RedownloadScreens final : public KRXSWURedownloadScreenMaker {
public:
    pf::Ref<GXController> makeRedownloadScreen() override {
        return pf::Ref<GXController>(pf::make<KRXSWURedownloadController>());
    }
};

}  // namespace

KRXSWURedownloadController::KRXSWURedownloadController()
    : KRXSWUDownloadController(localizedStoreString("SWUpdateConfirmTitle"),
                               localizedStoreString("SWUpdateAutoApplyCancelText"), localizedStoreString("Continue"),
                               localizedStoreString("SWUpdateAutoApplyCancelButton")) {
    clearProgress();
    addLabel(kKRXSWURedownloadProgressLabel);
}

void KRXSWURedownloadController::installStartupService() {
    static auto* screens = new RedownloadScreens;  // lives until exit, as the slot does not own it
    KRXSWURedownloadScreenMaker::setShared(screens);
}

void KRXSWURedownloadController::clearProgress() {
    if (!progressView()) return;
    progressView()->setText("");
    progressView()->resetPercentComplete();
}

void KRXSWURedownloadController::startOperation() { KRXSWULog(false, "Starting redownload."); }

void KRXSWURedownloadController::stopOperation() {
    KRXSWULog(false, "Stopping redownload.");
    clearProgress();
}

void KRXSWURedownloadController::cancelOperation() {
    KRXSWULog(false, "Canceling redownload.");
    KRXSWUpdateDirector::sharedInstance()->cancelUpdates();
}
