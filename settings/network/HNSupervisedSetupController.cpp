#include "settings/network/HNSupervisedSetupController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/network/GXHarbexNetwork.h"
#include "ui/controllers/GXControllerStack.h"

namespace profiles = KRXConfigurationProfileService;

namespace {
constexpr const char* kComponent = "HNSupervisedSetup";
}  // namespace

HNSupervisedSetupController::HNSupervisedSetupController(const std::string& title, const std::string& text)
    : GXTextWithSpinnerController(title, text) {}

HNSupervisedSetupController::~HNSupervisedSetupController() { _stopWaiting(); }

void HNSupervisedSetupController::wasPushed() {
    GXTextWithSpinnerController::wasPushed();
    if (!sharedDorvanePreferences()->synchronize()) _KRXLog(3, kKRXSystemLog, "Supervised setup: preferences not read");
    _start();
}

void HNSupervisedSetupController::wasPopped() {
    if (!_completed) _finish(false, "Cancel");
    GXTextWithSpinnerController::wasPopped();
}

void HNSupervisedSetupController::_start() {
    _KRXLog(5, kComponent, "Starting supervised setup");
    if (pf::NetworkUtilities::isInternetAvailable()) {
        _runNetworkTest();
        return;
    }
    _KRXLog(5, kComponent, "Waiting for network to come up");
    _waitForNetwork();
}

void HNSupervisedSetupController::_waitForNetwork() {
    pf::Weak<HNSupervisedSetupController> weakThis(this);
    // Monotonic: a clock set by the network that comes up must not cut the wait short.
    _waitForNetworkTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kWaitForNetworkSeconds, false, [weakThis](pf::Timer*) {
            auto strong = weakThis.strongRef();
            if (!strong || !strong->_waitForNetworkTimer) return;
            _KRXLog(5, kComponent, "Network timed out, checking configuration");
            strong->_validateNetwork();
        });
    _availabilityObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kNetworkAvailabilityChangedNotification, nullptr, pf::DispatchQueue::main(), [weakThis](pf::Notification*) {
            auto strong = weakThis.strongRef();
            if (!strong || !strong->_waitForNetworkTimer) return;
            _KRXLog(5, kComponent, "Network changed, checking configuration");
            strong->_validateNetwork();
        });
}

void HNSupervisedSetupController::_stopWaiting() {
    if (_waitForNetworkTimer) _waitForNetworkTimer->invalidate();
    _waitForNetworkTimer = nullptr;
    if (_availabilityObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_availabilityObserver.get());
    _availabilityObserver = nullptr;
}

void HNSupervisedSetupController::_validateNetwork() {
    pf::Ref<HNSupervisedSetupController> protectedThis(this);
    _stopWaiting();
    if (pf::NetworkUtilities::isPhysicalNetworkAvailable()) {
        _runNetworkTest();
        return;
    }
    _KRXLog(5, kComponent, "Setup Failed:  No network connection");
    _finish(false, "Network");
}

void HNSupervisedSetupController::_runNetworkTest() {
    if (_completed || _testing) return;
    _testing = true;
    _KRXLog(5, kComponent, "Running network test");
    auto test = KRXHXTestController::initForNetworkNotifying(
        nullptr, pf::IWeak<KRXHXTestResultDelegate>(pf::Ref<HNSupervisedSetupController>(this)));
    _testController = pf::Weak<GXController>(test.get());
    if (GXControllerStack* controllers = stack()) controllers->pushController(test);
}

void HNSupervisedSetupController::testCompleted(bool reachable) {
    if (_completed || !_testing) return;
    pf::Ref<HNSupervisedSetupController> protectedThis(this);
    _testing = false;
    if (GXControllerStack* controllers = stack()) controllers->popToController(protectedThis);
    if (!reachable) {
        _KRXLog(5, kComponent, "Setup Failed: Network test failed");
        if (auto delegate = _delegate.strongRef()) delegate->wirelessSetupFailed();
        _finish(false, "Network");
        return;
    }
    _KRXLog(5, kComponent, "Network test succeeded");
    if (auto delegate = _delegate.strongRef()) delegate->wirelessSetupSucceeded();
    _installStoredProfile();
}

void HNSupervisedSetupController::_installStoredProfile() {
    if (profiles::cloudConfigurationDetails().isNull() && !profiles::deviceRecordHasCloudConfiguration()) {
        _KRXLog(5, kComponent, "No profile found for installation");
        _finish(true, "");
        return;
    }
    pf::Weak<HNSupervisedSetupController> weakThis(this);
    profiles::retrieveStoredProfileDataForPurpose(
        profiles::kKRXStoredProfilePurposeSetup, [weakThis](std::optional<pf::Bytes> data) {
            _KRXLog(5, kComponent, "Installing stored profile");
            bool succeeded = false;
            if (!data) {
                // Nothing installed is no success: the box would run without its configuration.
                _KRXLog(5, kComponent, "Setup Failed: Could not install profile:  %@", "no stored profile");
            } else if (pf::Ref<pf::Error> error; !profiles::installProfileData(*data, &error)) {
                _KRXLog(5, kComponent, "Setup Failed: Could not install profile:  %@",
                        error ? error->description() : std::string());
            } else {
                succeeded = profiles::markStoredProfileInstalledForPurpose(profiles::kKRXStoredProfilePurposeSetup);
                if (!succeeded) _KRXLog(5, kComponent, "Setup Failed: Could not install profile:  %@", "not marked");
            }
            pf::RunLoop::main()->perform([weakThis, succeeded] {
                if (auto strong = weakThis.strongRef()) strong->_finish(succeeded, succeeded ? "" : "ProfileInstall");
            });
        });
}

void HNSupervisedSetupController::_finish(bool succeeded, const std::string& reason) {
    if (_completed) return;
    pf::Ref<HNSupervisedSetupController> protectedThis(this);
    _completed = true;
    _stopWaiting();
    _KRXLog(5, kComponent, "Supervised setup was %@", succeeded ? "completed" : "cancelled");
    auto* center = pf::NotificationCenter::defaultCenter().get();
    if (succeeded) {
        if (!profiles::setupAssistantDidFinish()) _KRXLog(3, kKRXSystemLog, "Supervised setup: the end was not recorded");
        center->postNotificationNameObject(HNSupervisedSetupControllerSucceeded, this);
    } else {
        center->postNotificationNameObjectUserInfo(HNSupervisedSetupControllerFailed, this,
                                                   pf::Value::dictionary({{kHNSupervisedSetupFailureReasonKey, reason}}));
    }
    GXControllerStack* controllers = stack();
    if (controllers && !controllers->controllersLabeled(kHNSetupWelcomeControllerLabel).empty())
        controllers->popToControllerWithLabel(kHNSetupWelcomeControllerLabel);
}
