#include "ui/controls/GXNetworkAlertController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

GXNetworkAlertController::GXNetworkAlertController(std::string primaryText)
    : GXNetworkAlertController(0, std::nullopt, std::move(primaryText), "") {}

GXNetworkAlertController::GXNetworkAlertController(int32_t type, std::optional<std::string> title,
                                                   std::string primaryText, std::string secondaryText)
    : _alertType(type),
      _title(std::move(title)),
      _primaryText(std::move(primaryText)),
      _secondaryText(std::move(secondaryText)) {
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

pf::Ref<GXNetworkAlertController> GXNetworkAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
    int32_t type, std::optional<std::string> title, std::string primaryText, std::string secondaryText) {
    return pf::make<GXNetworkAlertController>(type, std::move(title), std::move(primaryText), std::move(secondaryText));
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
