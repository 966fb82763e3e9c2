/*
 * Runs the wireless part of set-up from behind an empty view of its own. Being pushed leads at
 * once to the network chooser, which answers through networkWasSelected; _didJoinNetwork then
 * tells wasExhumed whether the chooser was left without a join. The delegate is held weakly, so a
 * report is skipped once the delegate is gone.
 */
#include "system/setup/HNWirelessSetupController.h"

#include "platform/services/KRXLog.h"
#include "settings/network/GXHarbexNetwork.h"
#include "system/setup/HNNetworkFailureController.h"
#include "ui/controllers/GXControllerStack.h"

HNWirelessSetupController::HNWirelessSetupController(std::optional<std::string> networkName,
                                                     std::optional<std::string> password)
    : _networkName(std::move(networkName)), _networkPassword(std::move(password)) {
    setView(GXControl::control());
}

HNWirelessSetupController::~HNWirelessSetupController() = default;

pf::Ref<HNWirelessSetupController> HNWirelessSetupController::initWithNetworkName(std::optional<std::string> networkName,
                                                                                  std::optional<std::string> password) {
    return pf::make<HNWirelessSetupController>(std::move(networkName), std::move(password));
}

void HNWirelessSetupController::wasPushed() {
    GXViewController::wasPushed();
    _showNetworkMenu();
}

void HNWirelessSetupController::_showNetworkMenu() {
    auto chooser = KRXHXNetworkMenuController::initWithNotifying(
        pf::IWeak<KRXHXNetworkSelectionDelegate>(pf::Ref<HNWirelessSetupController>(this)), true, _networkName,
        _networkPassword);
    chooser->addLabel(kHNSetupNetMenuLabel);
    if (auto* controllers = stack()) controllers->pushController(chooser);
}

void HNWirelessSetupController::networkWasSelected(GXHarbexNetwork* network, bool connectionTestPassed) {
    // Keeps this controller alive through the delegate call and its own removal from the stack.
    pf::Ref<HNWirelessSetupController> self(this);
    auto* controllers = stack();
    if (connectionTestPassed) {
        // Set before the pop below, so that wasExhumed, if the pop brings this controller to the
        // top, does not report a failure after the success.
        _didJoinNetwork = true;
        if (auto delegate = _delegate.strongRef()) delegate->wirelessSetupSucceeded();
        if (controllers) {
            controllers->popToController(self);
            controllers->removeController(self);
        }
        return;
    }
    _KRXLog(3, kKRXSystemLog, "NET: failed to connect to Internet with wireless network %@",
            network ? network->name().value_or("") : std::string());
    if (auto delegate = _delegate.strongRef()) delegate->wirelessSetupFailed();
    // _didJoinNetwork is still false here, so a later try from the chooser can succeed, while
    // leaving the chooser makes wasExhumed report the failure again.
    if (controllers)
        controllers->pushController(
            HNNetworkFailureController::initForNetwork(pf::Ref<GXHarbexNetwork>(network), std::string(kHNSetupNetMenuLabel)));
}

void HNWirelessSetupController::wasExhumed() {
    GXViewController::wasExhumed();
    // The chooser was left without a result.
    if (!_didJoinNetwork)
        if (auto delegate = _delegate.strongRef()) delegate->wirelessSetupFailed();
    // This controller has nothing to show by itself, so after either outcome it gives way to the
    // welcome controller.
    if (auto* controllers = stack()) controllers->popToControllerWithLabel(kHNSetupWelcomeLabel);
}
