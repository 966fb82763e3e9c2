/*
 * Builds a menu screen whose wording and number of rows depend on how far the connection got. The
 * constructor reads the IP configuration once, picks title and prompt from it and stores whether a
 * local network is up; the list callbacks then use that stored answer. A chosen row removes this
 * screen, pushes the manual TCP/IP screen or posts a notification for whoever drives set-up. When
 * the manual configuration is complete, control comes back through configurationComplete, which
 * takes this screen off the stack.
 */
#include "system/setup/HNNetworkFailureController.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXIPConfiguration.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int64_t kWired = 0;
constexpr int64_t kWireless = 1;

// Indexed by the header's Row values, so both orders must match. Skip has to stay last because
// itemCount hides it simply by returning one less.
constexpr const char* kRowKeys[] = {"NetworkSetupFailureTryAgain", "NetworkSetupFailureManualSetup",
                                    "NetSetupFailureStartOver", "NetworkSetupFailureSkip"};

// An interface counts as up only if it is active, uses DHCP and has an address. One with a
// manually set address therefore does not count here.
bool interfaceUp(const GXIPConfiguration& configuration, int64_t interface) {
    return configuration.isActiveForInterface(interface) && configuration.useDHCPForInterface(interface) &&
           !configuration.IPaddressForInterface(interface).empty();
}

}  // namespace

HNNetworkFailureController::HNNetworkFailureController(pf::Ref<GXHarbexNetwork> network,
                                                       std::optional<std::string> popToLabel)
    : _network(std::move(network)), _popToLabel(std::move(popToLabel)) {
    setUseCenteredLayout(true);
    // This must come before the list is loaded, because it sets _localNetworkUp, from which
    // itemCount works out the rows.
    _setTitleAndPromptStrings();
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    list()->reload();
}

HNNetworkFailureController::~HNNetworkFailureController() = default;

pf::Ref<HNNetworkFailureController> HNNetworkFailureController::initForNetwork(pf::Ref<GXHarbexNetwork> network,
                                                                               std::optional<std::string> popToLabel) {
    return pf::make<HNNetworkFailureController>(std::move(network), std::move(popToLabel));
}

void HNNetworkFailureController::_setTitleAndPromptStrings() {
    auto configuration = GXIPConfiguration::currentConfiguration();
    const bool wiredUp = interfaceUp(*configuration, kWired);
    const bool wirelessUp = interfaceUp(*configuration, kWireless);
    _localNetworkUp = wiredUp || wirelessUp;
    // A missing network and a network without a name both give an empty string, which the wireless
    // case below tests for.
    const std::string name = _network ? _network->name().value_or("") : std::string();

    const char* titleKey = "NetworkSetupFailureTitle";
    // The starting choice is that the local network failed too. Only the active state picks the
    // prompt here, so a wired interface without an address still gets the wired wording.
    const char* promptKey = configuration->isActiveForInterface(kWired) ? "NetworkSetupFailurePrompt"
                                                                         : "NetworkSetupFailurePromptWireless";
    // Wired is tested first, so with both interfaces up the text speaks of the wired one. The
    // wireless text needs a network name; without one the general failure title stays, although
    // Skip is still offered.
    if (wiredUp) {
        titleKey = "NetworkSetupInternetFailureTitle";
        promptKey = "NetworkSetupFailurePromptLocalOK";
    } else if (wirelessUp && !name.empty()) {
        titleKey = "NetworkSetupInternetFailureTitle";
        promptKey = "NetworkSetupFailurePromptLocalAPOK";
    }
    setTitle(GXLocalizedString(titleKey));
    setPrimaryInfoText(pf::format(GXLocalizedString(promptKey), name));
}

// Four rows with a local address on either interface, otherwise three, which leaves out Skip.
int64_t HNNetworkFailureController::itemCount() { return _localNetworkUp ? 4 : 3; }

pf::Ref<GXControl> HNNetworkFailureController::itemForRow(int64_t row) {
    auto item = GXMenuItem::control();
    // The range is checked before kRowKeys is indexed; a row outside it gets an empty item.
    const bool known = row >= 0 && row < itemCount();
    item->setTextWithAttributes(known ? GXLocalizedString(kRowKeys[row]) : std::string(), item->centeredTextAttributes());
    return item;
}

void HNNetworkFailureController::itemSelected(int64_t index) {
    auto* controllers = stack();
    // Checking against itemCount rather than the enum also refuses index 3 while Skip is hidden.
    if (index < 0 || index >= itemCount() || !controllers) return;
    auto center = pf::NotificationCenter::defaultCenter();
    switch (index) {
        case kTryAgainRow:
            // The test screen below runs its test again when it is back on top.
            controllers->removeController(pf::Ref<GXController>(this));
            break;
        case kManualSetupRow:
            // The first argument is true when a wireless network was given and false for the wired
            // case. The delegate is passed weakly, so the pushed screen does not own this one.
            controllers->pushController(KRXTCPIPConfigController::initWithWireless(
                _network != nullptr, false, pf::IWeak<KRXTCPIPConfigDelegate>(pf::Ref<HNNetworkFailureController>(this))));
            break;
        case kStartOverRow: center->postNotificationNameObject(kHNPopToNetworkSetupNotification, nullptr); break;
        case kSkipRow: center->postNotificationNameObject(kHNSetupNetworkFailedNotification, nullptr); break;
    }
}

void HNNetworkFailureController::configurationComplete(bool, int64_t) {
    auto* controllers = stack();
    if (!controllers) return;
    // With a label, everything above the labelled controller goes, this screen included. The
    // result of the configuration is not looked at in either path.
    if (_popToLabel) {
        controllers->popToControllerWithLabel(*_popToLabel);
        return;
    }
    // The strong reference is needed because the stack may hold the last other one. Popping to
    // this screen first clears the configuration screen above it; only then is this one removed,
    // which uncovers the screen below.
    pf::Ref<GXController> self(this);
    controllers->popToController(self);
    controllers->removeController(self);
}
