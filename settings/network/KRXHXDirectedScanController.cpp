#include "settings/network/KRXHXDirectedScanController.h"

#include "settings/network/KRXHXSetupScreenStyle.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

KRXHXDirectedScanController::KRXHXDirectedScanController(std::string networkName)
    : _networkName(std::move(networkName)) {
    KRXHXBuildWaitScreen(*this, GXLocalizedString("NetworkDirectedScanText"), _header, _prompt, _spinner);
}

KRXHXDirectedScanController::~KRXHXDirectedScanController() = default;

pf::Ref<KRXHXDirectedScanController> KRXHXDirectedScanController::initWithNetworkName(std::string networkName) {
    return pf::make<KRXHXDirectedScanController>(std::move(networkName));
}

void KRXHXDirectedScanController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    KRXHXLayoutWaitScreen(bounds(), *_header, *_prompt, *_spinner);
}
