#include "settings/network/KRXHXNetworkMenuController.h"

#include "mediacore/runtime/LMServerInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXHarbexNetworksProvider.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/KRXHXDirectedScanController.h"
#include "settings/network/KRXHXNameEntryController.h"
#include "settings/network/KRXHXNetworkScreensInterface.h"
#include "settings/network/KRXHXSetupScreenStyle.h"
#include "settings/network/KRXHXWEPPasswordMenuController.h"
#include "settings/network/KRXSetupTextController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXMenuWidth.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int32_t kMenuArrowAccessory = 1;
constexpr int32_t kSpinnerAccessory = 6;
constexpr int32_t kLimitSound = 17;
constexpr int64_t kNoEnterpriseSecurityCode = 100;
constexpr int32_t kNoNetworkFoundCode = 506;
constexpr const char* kKRXErrorDomain = "KRX";

bool isWirelessActive(const pf::Ref<GXIPConfiguration>& configuration) {
    return configuration && configuration->isActiveForInterface(1);
}

// The network the box is on, which leads to its advanced settings.
pf::Value currentNetworkRow(const std::string& name) {
    auto current = GXMenuItem::control();
    current->setTextWithAttributes(name, current->centeredTextAttributes());
    current->addAccessoryOfType(kMenuArrowAccessory);
    current->setIdentifier(kKRXHXNetworkCurrentItemIdentifier);
    return pf::Value(pf::Ref<pf::Object>(current));
}

std::string folded(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

}  // namespace

KRXHXNetworkMenuController::KRXHXNetworkMenuController(pf::IWeak<KRXHXNetworkSelectionDelegate> delegate, bool forOOB,
                                                       std::optional<std::string> networkName,
                                                       std::optional<std::string> password)
    : _delegate(std::move(delegate)), _forOOB(forOOB) {
    setUseCenteredLayout(true);
    if (networkName) {
        _showsSetupStatus = true;
        _otherNetworkName = std::move(networkName);
        _passwordFromSetupInfo = std::move(password);
        _lookForOtherNetwork();
    } else {
        _startScan();
    }
    setTitle(GXLocalizedString("WirelessSetupTitle"));
    KRXHXUseWirelessIconScale(*this);
    auto configuration = GXIPConfiguration::currentConfiguration();
    const std::string mac = configuration ? configuration->MACaddressForInterface(1) : std::string();
    setPrimaryInfoText(pf::format(GXLocalizedString("WirelessSelectionText"), mac));

    std::vector<pf::Value> rows;
    if (_showsCurrentNetworkRow()) rows.push_back(currentNetworkRow(configuration->wirelessNetwork()));
    rows.push_back(pf::Value(pf::Ref<pf::Object>(_otherRow())));
    _networksProvider = pf::make<GXHarbexNetworksProvider>(std::move(rows));
    list()->setProvider(pf::IRef<GXProvider>(_networksProvider));
    _updateMenuWidth();

    pf::Weak<KRXHXNetworkMenuController> weakThis(this);
    _physicalObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXPhysicalNetworkStateChanged, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_physicalNetworkChanged(notification);
        });
}

KRXHXNetworkMenuController::~KRXHXNetworkMenuController() {
    for (auto* token : {&_scanObserver, &_singleNetworkObserver, &_joinObserver, &_physicalObserver})
        _stopObserving(*token);
}

pf::Ref<KRXHXNetworkMenuController> KRXHXNetworkMenuController::initWithNotifying(
    pf::IWeak<KRXHXNetworkSelectionDelegate> delegate, bool duringOOB) {
    return initWithNotifying(std::move(delegate), duringOOB, std::nullopt, std::nullopt);
}

pf::Ref<KRXHXNetworkMenuController> KRXHXNetworkMenuController::initWithNotifying(
    pf::IWeak<KRXHXNetworkSelectionDelegate> delegate, bool duringOOB, std::optional<std::string> networkName,
    std::optional<std::string> password) {
    return pf::make<KRXHXNetworkMenuController>(std::move(delegate), duringOOB, std::move(networkName),
                                                std::move(password));
}

KRXHXTestController* KRXHXNetworkMenuController::testController() const {
    return dynamic_cast<KRXHXTestController*>(_testController.strongRef().get());
}

void KRXHXNetworkMenuController::_stopObserving(pf::Ref<pf::Object>& token) {
    if (!token) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    token = nullptr;
}

bool KRXHXNetworkMenuController::_showsCurrentNetworkRow() const {
    return !_forOOB && isWirelessActive(GXIPConfiguration::currentConfiguration());
}

pf::Ref<GXControl> KRXHXNetworkMenuController::_otherRow() const {
    auto other = GXMenuItem::control();
    other->setTextWithAttributes(GXLocalizedString("WirelessSelectionOtherText"), other->centeredTextAttributes());
    other->setIdentifier(kKRXHXNetworkOtherItemIdentifier);
    if (_isCollectingNetworks) other->addAccessoryOfType(kSpinnerAccessory);
    return other;
}

void KRXHXNetworkMenuController::_startScan() {
    _isCollectingNetworks = true;
    pf::Weak<KRXHXNetworkMenuController> weakThis(this);
    _scanObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXHarbexNetworkScanResultsAvailable, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_scanResults(notification);
        });
    GXHarbexManager::collectWirelessNetworks();
}

void KRXHXNetworkMenuController::_scanResults(pf::Notification* notification) {
    // A directed scan's answer is the typed name's, never the list.
    if (GXHarbexNotificationObject::directedNameOfNotification(notification)) return;
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    _stopObserving(_scanObserver);
    std::vector<std::pair<std::string, pf::Ref<GXHarbexNetwork>>> named;
    const pf::Value found = GXHarbexNotificationObject::valueOfNotification(notification);
    for (size_t i = 0; i < found.count(); ++i)
        if (auto network = found[i].objectValueAs<GXHarbexNetwork>())
            named.emplace_back(folded(network->name().value_or("")), network);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    _networks.clear();
    for (auto& entry : named) _networks.push_back(std::move(entry.second));
    _isCollectingNetworks = false;
    _rebuildRows();
}

void KRXHXNetworkMenuController::_rebuildRows() {
    std::vector<pf::Value> rows;
    auto configuration = GXIPConfiguration::currentConfiguration();
    if (!_forOOB && isWirelessActive(configuration)) {
        const std::string& currentName = configuration->wirelessNetwork();
        auto same = std::find_if(_networks.begin(), _networks.end(),
                                 [&](const auto& network) { return network->name().value_or("") == currentName; });
        if (same != _networks.end()) _networks.erase(same);
        rows.push_back(currentNetworkRow(currentName));
    }
    for (const auto& network : _networks) rows.push_back(pf::Value(pf::Ref<pf::Object>(network)));
    rows.push_back(pf::Value(pf::Ref<pf::Object>(_otherRow())));
    _networksProvider->setNetworks(std::move(rows));
    _updateMenuWidth();
    setNeedsLayout();
}

void KRXHXNetworkMenuController::_updateMenuWidth() {
    std::vector<std::string> names;
    for (const auto& network : _networks) names.push_back(network->name().value_or(""));
    if (float factor = GXMenuWidthFactorForTexts(names); factor > 0) setMenuWidthFactor(factor);
}

int32_t KRXHXNetworkMenuController::soundForSelectingItem(int64_t index) {
    auto row = _networksProvider->dataAtIndex(int32_t(index)).objectValueAs<GXControl>();
    if (row && row->identifier() == kKRXHXNetworkCurrentItemIdentifier && _showsCurrentNetworkRow() &&
        !KRXHXNetworkScreensInterface::shared())
        return kLimitSound;
    return GXMenuController::soundForSelectingItem(index);
}

void KRXHXNetworkMenuController::itemSelected(int64_t index) {
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    const pf::Value datum = _networksProvider->dataAtIndex(int32_t(index));
    if (auto network = datum["network"].objectValueAs<GXHarbexNetwork>()) {
        _decidePassword(network);
        return;
    }
    auto row = datum.objectValueAs<GXControl>();
    if (!row) return;
    if (row->identifier() == kKRXHXNetworkCurrentItemIdentifier && _showsCurrentNetworkRow()) {
        KRXHXNetworkScreensInterface* screens = KRXHXNetworkScreensInterface::shared();
        if (!screens) return;  // the limit sound has told the user
        if (auto advanced = screens->advancedViewControllerForWireless(true)) _push(advanced);
        return;
    }
    auto entry = KRXHXNameEntryController::init();
    entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(protectedThis));
    _push(entry);
}

void KRXHXNetworkMenuController::textDidEndEditing(GXTextFieldControl& field) {
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    _otherNetworkName = field.stringValue();
    _lookForOtherNetwork();
    auto wait = KRXHXDirectedScanController::initWithNetworkName(*_otherNetworkName);
    wait->addLabel(kKRXHXDirectedScanControllerLabel);
    _directedScanController = pf::Weak<GXController>(wait.get());
    _push(wait);
}

void KRXHXNetworkMenuController::_lookForOtherNetwork() {
    _stopObserving(_singleNetworkObserver);
    pf::Weak<KRXHXNetworkMenuController> weakThis(this);
    _singleNetworkObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXHarbexNetworkScanResultsAvailable, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_singleNetworkResult(notification);
        });
    pf::Ref<pf::Error> ignored;
    GXHarbexNetwork::asyncNetworkWithNameError(_otherNetworkName.value_or(""), &ignored);
}

void KRXHXNetworkMenuController::_singleNetworkResult(pf::Notification* notification) {
    // Only the answer to the scan for the typed name; a list scan's (or another name's) is not.
    const std::optional<std::string> directed = GXHarbexNotificationObject::directedNameOfNotification(notification);
    const bool noDevice = !notification->object();
    if (!noDevice && directed != _otherNetworkName) return;
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    _stopObserving(_singleNetworkObserver);
    const pf::Value found = GXHarbexNotificationObject::valueOfNotification(notification);
    pf::Ref<GXHarbexNetwork> first = found.count() > 0 ? found[0].objectValueAs<GXHarbexNetwork>() : nullptr;
    if (first) {
        _selectedNetwork = first;
        _decidePassword(first);
        return;
    }
    _selectedNetwork = nullptr;
    _remove(_statusController);
    _remove(_directedScanController);
    _showFailure(_otherNetworkName.value_or(""), errorWithGXError(kNoNetworkFoundCode).get());
}

void KRXHXNetworkMenuController::_decidePassword(const pf::Ref<GXHarbexNetwork>& network) {
    const bool known = GXHarbexManager::prepareNetworkIfKnown(network.get());
    _remove(_statusController);
    if (_passwordFromSetupInfo) {
        _join(network, _passwordFromSetupInfo);
        return;
    }
    auto self = pf::Ref<KRXHXNetworkMenuController>(this);
    switch (network->securityType()) {
        case kGXHarbexSecurityWEP:
            _remove(_directedScanController);
            _push(KRXHXWEPPasswordMenuController::initForNetwork(network, pf::IWeak<KRXHXPasswordEntryDelegate>(self)));
            if (known) _join(network, std::nullopt);
            break;
        case kGXHarbexSecurityWPAPersonal:
        case kGXHarbexSecurityWPA2Personal:
            // Never filled in: a typed password is not kept for another screen to show.
            _remove(_directedScanController);
            _push(KRXHXPasswordEntryController::initForNetwork(network, false,
                                                              pf::IWeak<KRXHXPasswordEntryDelegate>(self)));
            if (known) _join(network, std::nullopt);
            break;
        case kGXHarbexSecurityWPAEnterprise:
        case kGXHarbexSecurityWPA2Enterprise:
            if (known) {
                _join(network, std::nullopt);
            } else {
                _remove(_directedScanController);
                _showFailure(network->name().value_or(""),
                             pf::Error::errorWithDomainCodeUserInfo(kKRXErrorDomain, kNoEnterpriseSecurityCode,
                                                                    pf::Value())
                                 .get());
            }
            break;
        default: _join(network, std::nullopt); break;
    }
}

void KRXHXNetworkMenuController::passwordEntered(const std::string& password, GXHarbexNetwork& network) {
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    _attemptedPassword = password;
    _join(pf::Ref<GXHarbexNetwork>(&network), password);
}

void KRXHXNetworkMenuController::_join(const pf::Ref<GXHarbexNetwork>& network,
                                       const std::optional<std::string>& password) {
    _selectedNetwork = network;
    _stopObserving(_joinObserver);
    pf::Weak<KRXHXNetworkMenuController> weakThis(this);
    _joinObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXHarbexNetworkJoinAttemptResultsAvailable, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto strong = weakThis.strongRef()) strong->_joinResult(notification);
        });
    pf::Ref<pf::Error> error;
    if (!network->asyncAssociateUsingPasswordError(password, &error)) {
        _stopObserving(_joinObserver);
        _attemptedPassword.reset();
        _remove(_directedScanController);
        _remove(_statusController);
        _showFailure(network->name().value_or(""), error.get());
        return;
    }
    auto test = KRXHXTestController::initForNetworkNotifying(
        network, pf::IWeak<KRXHXTestResultDelegate>(pf::Ref<KRXHXNetworkMenuController>(this)));
    test->setBeginTestOnPush(false);
    _testController = pf::Weak<GXController>(test.get());
    _push(test);
    GXUsageReporter::incrementScalarKey(kGXNetworkChangedUsageKey);
}

void KRXHXNetworkMenuController::_joinResult(pf::Notification* notification) {
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    _stopObserving(_joinObserver);
    // The typed password served this join only.
    _attemptedPassword.reset();
    const pf::Value result = GXHarbexNotificationObject::valueOfNotification(notification);
    auto joined = result["network"].objectValueAs<GXHarbexNetwork>();
    auto error = result["error"].objectValueAs<pf::Error>();
    if (error) {
        std::string name = joined ? joined->name().value_or("")
                                  : (_selectedNetwork ? _selectedNetwork->name().value_or("") : std::string());
        _KRXLog(3, kKRXSystemLog, "NET: failed to associate with network %@ (%@). %s", name, error->description(),
                LMNetworkErrorString(int32_t(error->code())));
        _remove(_testController);
        _remove(_directedScanController);
        _remove(_statusController);
        _showFailure(name, error.get());
        return;
    }
    _remove(_directedScanController);
    if (auto* test = testController()) test->testInternetConnection();
}

void KRXHXNetworkMenuController::testCompleted(bool reachable) {
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    if (auto delegate = _delegate.strongRef()) delegate->networkWasSelected(_selectedNetwork.get(), reachable);
}

KRXHXNetworkMenuController::FailureTexts KRXHXNetworkMenuController::failureTextsForCode(int64_t code) {
    auto formatted = [code](const char* key) { return pf::format(GXLocalizedString(key), code); };
    switch (code) {
        case kNoEnterpriseSecurityCode: return {formatted("WirelessConnectNoEnterpriseSecuritySubtext"), std::nullopt};
        case kNoNetworkFoundCode: {
            const std::string key = std::to_string(code);
            std::string reason = GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(key, "GXErrorFailureReasons");
            if (!reason.empty() && reason != key) return {reason, std::nullopt};
            return {formatted("WirelessConnectGenericErrorSubtext"), std::nullopt};
        }
        case -100:
        case -3900:
        case -3910:
        case -3911:
        case -3912:
        case -3920:
        case -3924:
            return {formatted("WirelessConnectAuthErrorSubtext"),
                    GXLocalizedString("PressMenuToReturnToPreviousScreenFooterText")};
        case -3905: return {formatted("WirelessConnectTimeoutErrorSubtext"), std::nullopt};
        case -3913: return {formatted("WirelessConnectAPFullErrorSubtext"), std::nullopt};
        default: return {formatted("WirelessConnectGenericErrorSubtext"), std::nullopt};
    }
}

void KRXHXNetworkMenuController::_showFailure(const std::string& networkName, const pf::Error* error) {
    const FailureTexts texts = failureTextsForCode(error ? error->code() : 0);
    auto alert = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
        2, std::nullopt, pf::format(GXLocalizedString("WirelessConnectErrorText"), networkName), texts.secondary);
    if (texts.footer) {
        alert->setFooterText(texts.footer);
        alert->setEventDelegateSelector(pf::Ref<KRXHXNetworkMenuController>(this),
                                        &KRXHXNetworkMenuController::_alertEvent);
    }
    _push(alert);
}

bool KRXHXNetworkMenuController::_alertEvent(GXEvent&) {
    GXControllerStack* controllers = stack();
    if (!controllers) return true;
    if (dynamic_cast<GXAlertController*>(controllers->peekController())) controllers->popController();
    return true;
}

void KRXHXNetworkMenuController::wasPushed() {
    GXMenuController::wasPushed();
    // Once only, and only while the set-up's network is still looked for.
    if (_showsSetupStatus && _singleNetworkObserver) {
        _showsSetupStatus = false;
        auto status = KRXSetupTextController::initWithTitle(GXApplicationLocalizedString("SetUpTitle"),
                                                            GXApplicationLocalizedString("SettingUpStatus"),
                                                            GXApplicationLocalizedString("PreparingToSetUpCancel"));
        status->setCanBePopped(false);
        status->setShowSpinner(true);
        status->setIdentifier(kKRXHXNetworkSettingUpIdentifier);
        _statusController = pf::Weak<GXController>(status.get());
        _push(status);
    }
}

bool KRXHXNetworkMenuController::gxEventAction(GXEvent& event) {
    if (_forOOB && event.remoteAction() == kGXRemoteTopMenuButton) return true;
    return GXMenuController::gxEventAction(event);
}

void KRXHXNetworkMenuController::_physicalNetworkChanged(pf::Notification*) {
    pf::Ref<KRXHXNetworkMenuController> protectedThis(this);
    auto configuration = GXIPConfiguration::currentConfiguration();
    if (!configuration || !configuration->isActiveForInterface(0)) {
        _rebuildRows();
        return;
    }
    // A cable wins over every wireless choice: this screen and all it opened go.
    for (auto it = _pushed.rbegin(); it != _pushed.rend(); ++it) _remove(*it);
    _pushed.clear();
    if (GXControllerStack* controllers = stack()) controllers->removeController(protectedThis);
}

void KRXHXNetworkMenuController::_push(const pf::Ref<GXController>& screen) {
    std::erase_if(_pushed, [](const pf::Weak<GXController>& weak) { return !weak.strongRef(); });
    _pushed.push_back(pf::Weak<GXController>(screen.get()));
    if (GXControllerStack* controllers = stack()) controllers->pushController(screen);
}

void KRXHXNetworkMenuController::_remove(pf::Weak<GXController>& screen) {
    pf::Ref<GXController> strong = screen.strongRef();
    screen = pf::Weak<GXController>();
    if (!strong) return;
    if (GXControllerStack* controllers = strong->stack()) controllers->removeController(strong);
}
