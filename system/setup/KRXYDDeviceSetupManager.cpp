/*
 * Runs one set-up exchange at a time between a nearby device and the first-run screen. The
 * server's delegate calls drive it: the announcement of a sender draws a code and shows it, the
 * arriving dictionary is checked against that code, applied and handed to the screen, while a
 * failure, a cancel notification or the time-out ends in _cancelSetup. These paths share
 * _setupInProgress and _setupCode, so whichever ends the exchange first turns the later ones into
 * no-ops. The offer has a timer of its own, separate from the exchange's.
 */
#include "system/setup/KRXYDDeviceSetupManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVAccount.h"
#include "settings/network/KRXSetupTextController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"

#include <openssl/rand.h>

#include <cstdio>

namespace {

// Six decimal digits from the system's random source; empty when it fails.
std::string makeSetupCode() {
    // About one draw in 4,400 is rejected, so sixteen in a row hardly happens; it then gives the
    // same empty code as a failing source, and an empty code is refused when the information
    // arrives.
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char bytes[4];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
        uint32_t number = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
        // Drawn again above the last whole million, so that every code is as likely.
        if (number >= 4294000000u) continue;
        // Room for six digits and the terminator: 4293000042 leaves 42, which is padded to
        // "000042".
        char text[8];
        std::snprintf(text, sizeof text, "%06u", unsigned(number % 1000000));
        return text;
    }
    return "";
}

// Looks the screen up afresh on each use instead of keeping a pointer, since the stack may have
// dropped it between two steps of an exchange.
KRXYDDeviceSetupTarget* setupWelcomeTarget() {
    auto* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return nullptr;
    for (const auto& controller : stack->controllersLabeled(kKRXSetupWelcomeLabel)) {
        if (auto* target = dynamic_cast<KRXYDDeviceSetupTarget*>(controller.get())) return target;
    }
    return nullptr;
}

}  // namespace

KRXYDDeviceSetupManager::KRXYDDeviceSetupManager(SingletonKey) : _server(pf::make<pf::DeviceSetupServer>()) {
    observe();
}

KRXYDDeviceSetupManager::KRXYDDeviceSetupManager(TestingTag, pf::Ref<pf::DeviceSetupServer> server)
    : _server(std::move(server)) {
    observe();
}

pf::Ref<KRXYDDeviceSetupManager> KRXYDDeviceSetupManager::makeForTesting(pf::Ref<pf::DeviceSetupServer> server) {
    return pf::make<KRXYDDeviceSetupManager>(TestingTag{}, std::move(server));
}

void KRXYDDeviceSetupManager::observe() {
    _server->setDelegate(this);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXYDDeviceSetupManager::_setupDidCancelNotification, KRXSetupTextControllerSetupDidCancelNotification,
        nullptr);
}

KRXYDDeviceSetupManager::~KRXYDDeviceSetupManager() {
    // The observer and the delegate are given to others as plain pointers to this object, so both
    // are withdrawn before it goes. A delegate that someone else has set since stays in place.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_server->delegate() == this) _server->setDelegate(nullptr);
    if (_serverWasStarted) _server->stop();
    _cancelSetupTimeout();
    if (_setupDisabledTimer) _setupDisabledTimer->invalidate();
    _setupDisabledTimer = nullptr;
}

void KRXYDDeviceSetupManager::start() {
    // A second start neither restarts the server nor extends the hour already running.
    if (_serverWasStarted) return;
    if (!_server->start()) _KRXLog(3, kKRXSystemLog, "SETUP: set-up from a nearby device is not available");
    // The timer holds the manager weakly, so a pending offer does not keep it alive. Monotonic
    // time keeps the hour an hour even when set-up changes the clock.
    pf::Weak<KRXYDDeviceSetupManager> weakThis(this);
    _setupDisabledTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kOfferDuration, false, [weakThis](pf::Timer*) {
            auto strong = weakThis.strongRef();
            if (!strong) return;
            // Stopping comes first, so observers of the notification already find
            // serverWasStarted() false. The strong reference keeps the manager alive through both
            // steps.
            strong->stop();
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification, strong.get());
        });
    _serverWasStarted = true;
}

void KRXYDDeviceSetupManager::stop() {
    // Closes only the offer. Clearing the flag at the end lets a later start() open it again for a
    // full hour.
    if (!_serverWasStarted) return;
    _server->stop();
    if (_setupDisabledTimer) _setupDisabledTimer->invalidate();
    _setupDisabledTimer = nullptr;
    _serverWasStarted = false;
}

void KRXYDDeviceSetupManager::deviceSetupServerWillReceiveSetupInfoForDeviceName(pf::DeviceSetupServer*,
                                                                                const std::string& deviceName) {
    // A second sender cannot replace the name or the code on the screen while an exchange is open.
    if (_setupInProgress) return;
    _setupInProgress = true;
    _setupCode = makeSetupCode();
    auto center = pf::NotificationCenter::defaultCenter();
    // The set-up screen must be visible for the code to be read, so the screen saver is dismissed
    // before the screen is looked up and prepared.
    center->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    center->postNotificationNameObject(GXUserActionNotification, nullptr);
    if (auto* welcome = setupWelcomeTarget()) {
        welcome->prepareForSetupWithDeviceName(deviceName, _setupCode);
        _resetSetupTimeout();
    }
}

void KRXYDDeviceSetupManager::deviceSetupServerDidReceiveSetupInfo(pf::DeviceSetupServer*, const pf::Value& info) {
    if (!_setupInProgress || !info.isDictionary()) return;
    // Nothing of an exchange is taken unless the sender gives back the code this box showed.
    const pf::Value& code = info.objectForKey(kYDDeviceSetupInfoKeyCode);
    // An empty code never matches, not even an empty one from the sender. One wrong answer ends
    // the exchange, so a further try needs a new announcement and gets a new code.
    if (_setupCode.empty() || !code.isString() || code.stringValue() != _setupCode) {
        _KRXLog(3, kKRXSystemLog, "SETUP: set-up information refused: wrong code");
        _cancelSetup();
        return;
    }
    // The code has done its work; neither the services nor the screen get to see it.
    pf::Value applied = info;
    applied.removeObjectForKey(kYDDeviceSetupInfoKeyCode);
    applyInfo(applied);
    if (auto* welcome = setupWelcomeTarget()) {
        welcome->performSetupWithInfo(applied);
        // The dictionary is applied: the exchange is over, and no later time-out may pop the
        // screen the user has gone on to.
        _setupInProgress = false;
        _setupCode.clear();
        _cancelSetupTimeout();
        return;
    }
    // Without a set-up screen the entries are applied but the exchange stays open, and this
    // time-out ends it.
    _resetSetupTimeout();
}

void KRXYDDeviceSetupManager::applyInfo(const pf::Value& info) {
    const pf::Value& diagnostics = info.objectForKey(kYDDeviceSetupInfoKeyDiagnosticsEnabled);
    // Each entry is optional: one that is missing or of the wrong type leaves its setting
    // untouched.
    if (diagnostics.isBool()) KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(diagnostics.boolValue());
    // The account's password goes to its keychain item, never into the preferences.
    if (auto* account = dynamic_cast<QVAccount*>(info.objectForKey(kYDDeviceSetupInfoKeyStoreAccount).objectValue().get())) {
        const pf::Value& password = info.objectForKey(kYDDeviceSetupInfoKeyStoreAccountAuthInfo).objectForKey("password");
        if (!account->setPassword(password.isString() ? std::optional<std::string>(password.stringValue()) : std::nullopt))
            _KRXLog(3, kKRXSystemLog, "SETUP: the store account's password could not be kept");
        account->setOneClickEnabled(info.objectForKey(kYDDeviceSetupInfoKeyRememberPasswordEnabled).boolValue(false));
    }
    const pf::Value& group = info.objectForKey(kYDDeviceSetupInfoKeyLanshareGroupID);
    if (group.isString())
        KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain)->setObjectForKey(group, "LanshareGroupID");
}

void KRXYDDeviceSetupManager::deviceSetupServerDidFailToReceiveSetupInfo(pf::DeviceSetupServer*) { _cancelSetup(); }

void KRXYDDeviceSetupManager::_setupDidCancelNotification(pf::Notification*) {
    if (!_setupInProgress) return;
    // The server is told first, while the exchange still counts as open; the clean-up after it
    // returns at once if the server's failure callback has already done it.
    _server->cancelActiveSetup();
    _cancelSetup();
}

void KRXYDDeviceSetupManager::_cancelSetup() {
    if (!_setupInProgress) return;
    // Goes back to the set-up screen only when it is still on the stack.
    if (auto* stack = GXApplicationStackManager::sharedInstance()->stack())
        if (!stack->controllersLabeled(kKRXSetupWelcomeLabel).empty()) stack->popToControllerWithLabel(kKRXSetupWelcomeLabel);
    _setupInProgress = false;
    _setupCode.clear();
    _cancelSetupTimeout();
}

void KRXYDDeviceSetupManager::_cancelSetupTimeout() {
    if (_setupTimeoutTimer) _setupTimeoutTimer->invalidate();
    _setupTimeoutTimer = nullptr;
}

void KRXYDDeviceSetupManager::_resetSetupTimeout() {
    // Invalidating the old timer first keeps one time-out at most, counted from the latest
    // progress.
    _cancelSetupTimeout();
    pf::Weak<KRXYDDeviceSetupManager> weakThis(this);
    _setupTimeoutTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kSetupTimeout, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_cancelSetup();
        });
}
