/*
 * Takes the user from the store account to the music main menu. Being pushed either handles an
 * already connected cloud client at once or observes its status and starts a connection, and both
 * ways lead to _handleConnectedStatus or _handleFailedStatus. The connected path picks the main
 * menu, a progress panel, the advertisement or the turn-on panel from the purchase, the account's
 * switch and the sync status. While the progress panel is up, a binding to the sync status moves
 * the screen on to the main menu or the failure alert. Popping the screen ends both the
 * observation and the binding.
 */
#include "music/MusicCloudController.h"

#include "music/MUSICNEWAppliance.h"
#include "music/MusicCloudAdController.h"
#include "music/MusicCloudProgressView.h"
#include "music/MusicCloudServicesInterface.h"
#include "music/MusicMainController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr int32_t kFailureAlertType = 2;
// The main menu follows a ready library after this pause, once the progress panel had its say.
constexpr double kMainMenuDelay = 0.02;

pf::Ref<QVAccount> activeAccount() { return KRXStoreAccountManager::sharedInstance()->activeAccount(); }

}  // namespace

MusicCloudController::MusicCloudController() : _bindings(pf::make<KRXBindingAdaptor>()) {
    // A snapshot taken at construction: with nobody signed in it stays false, and a later sign-in
    // does not change it.
    _shouldAskToTurnOnCloud = activeAccount() && !KRXCloudDataClient::cloudDataClient()->isFennickEnabled();
}

// Repeats the cleanup of wasPopped for a screen that goes away without being popped. The unbind
// runs even where no progress was ever shown.
MusicCloudController::~MusicCloudController() {
    _stopObservingConnection();
    _bindings->unbind(kMusicSyncStatusBinding);
}

pf::Ref<MusicMainController> MusicCloudController::musicCloudMainController() {
    return MUSICNEWAppliance::musicCloudMainController();
}

pf::IRef<GXAuthenticatorInterface> MusicCloudController::secureResourceAuthenticator() {
    // The account is looked up on each call, so the answer turns to null as soon as somebody is
    // signed in. It is null as well while no services are installed.
    if (activeAccount()) return nullptr;
    auto* services = MusicCloudServicesInterface::shared();
    return services ? services->storeAccountAuthenticator() : nullptr;
}

std::string MusicCloudController::accessibilityLabel() const {
    return view() ? view()->accessibilityLabel() : std::string();
}

void MusicCloudController::wasPushed() {
    // A ready library makes _handleConnectedStatus replace this screen on the stack, which may
    // drop the last other reference before the base call below has run.
    pf::Ref<MusicCloudController> protectedThis(this);
    // A screen put back on a stack (a category shown again) walks anew.
    _mainMenuScheduled = false;
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    if (cloud->status() == kKRXDataClientStatusConnected) {
        _handleConnectedStatus();
    } else {
        // The observer goes in before connect(), so a status change during that call is not
        // missed. The flag keeps a second push from registering twice, and a connection already
        // under way is only waited for.
        if (!_observingConnection) {
            _observingConnection = true;
            pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                this, &MusicCloudController::_dataClientConnectionHandler, kKRXDataClientStatusDidChangeNotification,
                cloud.get());
        }
        if (cloud->status() != kKRXDataClientStatusConnecting) cloud->connect();
    }
    GXViewController::wasPushed();
}

void MusicCloudController::wasPopped() {
    // The screen follows the library only while it is on the stack.
    _stopObservingConnection();
    _bindings->unbind(kMusicSyncStatusBinding);
    GXViewController::wasPopped();
}

void MusicCloudController::_stopObservingConnection() {
    if (!_observingConnection) return;
    _observingConnection = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                     nullptr);
}

void MusicCloudController::_dataClientConnectionHandler(pf::Notification*) {
    pf::Ref<MusicCloudController> protectedThis(this);
    const int32_t status = KRXCloudDataClient::cloudDataClient()->status();
    // Any other status, such as connecting, leaves the observer in place to wait for the outcome.
    // Once there is an outcome the observer goes first, so later status changes do not run the
    // walk a second time.
    if (status == kKRXDataClientStatusNotConnected || status == kKRXDataClientStatusFailed) {
        _stopObservingConnection();
        _handleFailedStatus();
    } else if (status == kKRXDataClientStatusConnected) {
        _stopObservingConnection();
        _handleConnectedStatus();
    }
}

void MusicCloudController::_handleConnectedStatus() {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    pf::Ref<QVAccount> account = activeAccount();
    const bool purchased = cloud->isFennickPurchased();
    // A paid service is never switched on behind the user's back, not even after a sign-in this
    // screen asked for: the turn-on panel asks instead.
    const bool enabled = cloud->isFennickEnabled();
    const bool accountSwitchOff = account && !enabled;
    const bool turnOnWanted = purchased && accountSwitchOff && !_shouldAskToTurnOnCloud;

    // The library opens when the service is enabled, or when it is not purchased but the store
    // front has Verdanza. Purchased but switched off fails both tests and falls through to the
    // turn-on panel; neither enabled, purchased nor available falls through to the advertisement.
    if (!turnOnWanted && (enabled || (cloud->isVerdanzaAvailableInStoreFront() && !purchased))) {
        switch (cloud->musicSyncStatus()) {
        case KRXCloudDataClient::kSyncReady:
            cloud->updateVerdanza();
            cloud->updateFennick();
            _replaceSelfWith(musicCloudMainController());
            return;
        case KRXCloudDataClient::kSyncing:
            _showProgress();
            return;
        default:
            break;
        }
        // Enabled, but neither ready nor syncing: the binding of _showProgress is in place before
        // setFennickEnabled can move the status, so the change reaches updateBoundMusicSyncStatus.
        if (enabled) {
            _showProgress();
            cloud->setFennickEnabled(true);
            return;
        }
        // Without the service an idle library is waited for behind the progress panel; any status
        // left over here is shown as a failure.
        if (cloud->musicSyncStatus() == KRXCloudDataClient::kSyncIdle) {
            _showProgress();
            return;
        }
        _handleFailedStatus();
        return;
    }
    if (!purchased) {
        _replaceSelfWith(pf::make<MusicCloudAdController>(MUSICNEWAppliance::aboutLumoraMatchDescriptionKey()));
        return;
    }
    auto turnOn = pf::make<MusicCloudAdController>("MusicTurnOnLumoraMatchDescription", "MusicLumoraMatchCategory");
    // The handler works on the panel it is given and captures nothing, because this controller has
    // been replaced by then. A new controller repeats the walk with the switch already on.
    turnOn->setSelectionHandler([](MusicCloudAdController& panel) {
        // The choice is the cloud client's, which starts loading the matched library at once.
        KRXCloudDataClient::cloudDataClient()->setFennickEnabled(true);
        pf::Ref<MusicCloudAdController> protectedPanel(&panel);
        if (GXControllerStack* stack = panel.stack())
            stack->replaceController(protectedPanel, pf::make<MusicCloudController>());
    });
    _replaceSelfWith(turnOn);
}

void MusicCloudController::_showProgress() {
    setView(pf::make<MusicCloudProgressView>());
    // The controller owns the bindings, so a strong reference in the callback would keep both
    // alive for good.
    pf::Weak<MusicCloudController> weak(this);
    _bindings->establishBinding(kMusicSyncStatusBinding, *KRXCloudDataClient::cloudDataClient(), "musicSyncStatus",
                                pf::Value(), [weak] {
                                    if (auto self = weak.strongRef()) self->updateBoundMusicSyncStatus();
                                });
}

void MusicCloudController::updateBoundMusicSyncStatus() {
    const int64_t status = _bindings->valueForBinding(kMusicSyncStatusBinding).intValue();
    if (status == KRXCloudDataClient::kSyncFailed) {
        _handleFailedStatus();
        return;
    }
    // The flag lets a repeated ready status start one timer only; wasPushed clears it for the next
    // walk.
    if (status != KRXCloudDataClient::kSyncReady || _mainMenuScheduled) return;
    _mainMenuScheduled = true;
    pf::Weak<MusicCloudController> weak(this);
    pf::DispatchQueue::main()->after(kMainMenuDelay, [weak] {
        // If the screen is popped during the pause, _replaceSelfWith finds no stack and does
        // nothing; if it is destroyed, the weak reference is empty.
        if (auto self = weak.strongRef()) self->_replaceSelfWith(musicCloudMainController());
    });
}

void MusicCloudController::_handleFailedStatus() {
    const bool enabled = KRXCloudDataClient::cloudDataClient()->isFennickEnabled();
    const std::string title = GXLocalizedString(enabled ? "LumoraMatchTitle" : "LumoraInTheCloudTitle");
    const std::string text =
        GXLocalizedString(enabled ? "LumoraMatchConnectionFailure" : "LumoraInTheCloudConnectionFailure");
    pf::Ref<GXAlertControl> alert =
        GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kFailureAlertType, std::nullopt, title, text);
    // The alert becomes the view before the accessibility focus moves to it, so the focus lands on
    // a control that is already on the screen.
    setView(alert);
    GXAXPostFocusContextChange(alert.get());
}

void MusicCloudController::_replaceSelfWith(pf::Ref<GXController> replacement) {
    GXControllerStack* stack = this->stack();
    if (!stack) return;
    // The temporary reference keeps this controller alive while the stack lets go of it.
    stack->replaceController(pf::Ref<GXController>(this), std::move(replacement));
}
