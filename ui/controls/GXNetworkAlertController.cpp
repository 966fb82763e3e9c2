#include "ui/controls/GXNetworkAlertController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

GXNetworkAlertController::GXNetworkAlertController(std::string primaryText)
    : _primaryText(std::move(primaryText)) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXNetworkAlertController::networkAvailabilityChanged,
        pf::kNetworkAvailabilityChangedNotification, nullptr);
}

GXNetworkAlertController::~GXNetworkAlertController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::networkAvailabilityAlertController() {
    return pf::make<GXNetworkAlertController>(GXLocalizedString("NotConnectedToNetwork"));
}

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::internetAvailabilityAlertController() {
    return pf::make<GXNetworkAlertController>(GXLocalizedString("NotConnectedToInternet"));
}

void GXNetworkAlertController::networkAvailabilityChanged(pf::Notification*) {
    // The screen this alert stands for is only let through once both tests pass again;
    // recovering on the physical network alone would push it straight into another alert.
    if (!_recoveryBlock || !pf::NetworkUtilities::isPhysicalNetworkAvailable() ||
        !pf::NetworkUtilities::isInternetAvailable())
        return;
    pf::Ref<GXNetworkAlertController> protectedThis(this);
    RecoveryBlock block = std::move(_recoveryBlock);
    _recoveryBlock = nullptr;
    block();
}
