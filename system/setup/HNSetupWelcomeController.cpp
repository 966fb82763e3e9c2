/*
 * Drives first-run set-up from the bottom of the controller stack. Each step is a screen pushed
 * above this one; when it goes, wasExhumed schedules _runNextStep, which reads the progress flags
 * and starts the first step still owed: language, network, network test, locale, privacy notice,
 * end. Step results therefore mostly just set flags, and these must be right before the stack is
 * popped. Supervised set-up and set-up from a nearby device cut into this chain and use
 * _wasBuriedForSetup to send it back to the language step if they do not succeed. A spoken
 * greeting repeats on a timer until the network step or a nearby device ends it.
 */
#include "system/setup/HNSetupWelcomeController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/LockdownService.h"
#include "platform/services/SystemApplicationService.h"
#include "platform/store/QVAccount.h"
#include "radio/service/PFDeviceInterface.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/HNSupervisedSetupController.h"
#include "settings/network/KRXSetupTextController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/diagnostics/GXUsageReporterOptInDialog.h"
#include "system/setup/HNLanguageController.h"
#include "system/setup/HNLocaleSetupController.h"
#include "system/setup/HNNetworkFailureController.h"
#include "system/setup/HNPrivacyNoticeController.h"
#include "system/setup/HNWirelessSetupController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStringsTable.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr uint32_t kFlexibleWidthAndHeight = 18;

pf::Ref<KRXPreferences> shellPreferences() { return sharedDorvanePreferences(); }

// Looks through the whole stack, so the step is found even with another screen above it. The cast
// is needed because a label alone does not prove the type. Null means there is no stack or no
// language step.
HNLanguageController* languageStep(GXControllerStack* controllers) {
    if (!controllers) return nullptr;
    for (const auto& controller : controllers->controllersLabeled(kHNLanguageControllerLabel))
        if (auto* step = dynamic_cast<HNLanguageController*>(controller.get())) return step;
    return nullptr;
}

// A text of the "Localizable" table in the given language, before the box speaks it: the sender's
// screen should read in the language the user is looking at.
std::string stringInLocalization(const std::string& key, const std::optional<std::string>& localization) {
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    if (bundle && localization) {
        std::string path =
            bundle->pathForResourceOfTypeInDirectoryForLocalization("Localizable", "strings", "", *localization);
        // The path is empty when the bundle has no table for this language; the lookup then falls
        // through to the end.
        if (!path.empty()) {
            pf::Value table = GXReadStringsTableAtPath(path, nullptr);
            const pf::Value& text = table.objectForKey(key);
            if (text.isString()) return text.stringValue("");
        }
    }
    // Any miss ends here: no bundle, no language, no table, or no string under the key. The text
    // then comes from the usual lookup.
    return GXLocalizedString(key);
}

// The status line: the format's one "%@" becomes the device name, which is never read as a format.
std::string formatWithDeviceName(const std::string& format, const std::string& deviceName) {
    std::string text = format;
    // Only the first placeholder is replaced and the result is not searched again. "Setting up
    // from %@" has it at index 16, so the device name "Den" gives "Setting up from Den". A format
    // without a placeholder is returned unchanged.
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, deviceName);
    return text;
}

// Turns the failure reason into the name of the notification sent out. "Network" gives the base
// name plus ".network"; a missing, non-string or unknown reason gives the base name alone.
std::string supervisedFailureNotification(const pf::Value& reason) {
    const std::string text = reason.isString() ? reason.stringValue("") : std::string();
    if (text == "Cancel") return std::string(kHNConfiguratorSetupFailed) + ".cancel";
    if (text == "Network") return std::string(kHNConfiguratorSetupFailed) + ".network";
    if (text == "ProfileInstall") return std::string(kHNConfiguratorSetupFailed) + ".profile";
    return kHNConfiguratorSetupFailed;
}

}  // namespace

// Language and country are captured here, before any step can change them. _finishSetupAndRestart
// compares against these values to decide on a restart, so reading them later would hide a change.
HNSetupWelcomeController::HNSetupWelcomeController()
    : _initialSystemLanguage(pf::systemLanguage()), _initialLocaleCountryCode(pf::systemCountryCode()) {
    setAutoresizingMask(kFlexibleWidthAndHeight);
    setAcceptsFocus(true);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_networkFailedNotification,
                                          kHNSetupNetworkFailedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_popToNetworkSetup,
                                          kHNPopToNetworkSetupNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_restartSaylineGreetingTimer,
                                          GXRestartSaylineGreetingTimerNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_startSupervisedSetup,
                                          kHNStartSupervisedSetupNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_automaticSetupDisabled,
                                          KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification, nullptr);
    // Set whatever the registration below returns, because the local observer has been added
    // already and has to be removed in either case.
    _listeningForSupervisedSetup = true;
    if (!GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
            kHNConfiguratorStartSetup, kHNStartSupervisedSetupNotification))
        _KRXLog(3, kKRXSystemLog, "SETUP: supervised set-up cannot be requested from outside");
    // The handlers below pop to this label to get back to the driver, and the network failure
    // screen is given it too.
    addLabel(kHNSetupWelcomeLabel);
    // The supervised set-up screen goes back to the welcome screen by this label.
    addLabel(kHNSetupWelcomeControllerLabel);
    _startSaylineGreetingTimer(kGreetingFirstDelay);
}

HNSetupWelcomeController::~HNSetupWelcomeController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The outside request may have been deregistered already by _stopListeningForSupervisedSetup,
    // which clears the flag.
    if (_listeningForSupervisedSetup) (void)GXTolvarNotificationTranslator::deregisterTolvarNotification(kHNConfiguratorStartSetup);
    _cancelSaylineGreeting();
    _netSetupController = nullptr;
}

void HNSetupWelcomeController::wasPushed() {
    GXController::wasPushed();
    // The first step is started directly, as nothing has yet been popped to trigger _runNextStep.
    _showLanguageChooser();
}

void HNSetupWelcomeController::wasPopped() {
    GXController::wasPopped();
    _netSetupController = nullptr;
}

void HNSetupWelcomeController::wasExhumed() {
    GXController::wasExhumed();
    // The next step is queued on the main run loop rather than run here, so the stack can finish
    // its current change before another screen is pushed. The weak reference covers the case that
    // this controller is gone by then.
    pf::Weak<HNSetupWelcomeController> weakThis(this);
    pf::RunLoop::main()->perform([weakThis] {
        if (auto strong = weakThis.strongRef()) strong->_runNextStep();
    });
}

void HNSetupWelcomeController::_runNextStep() {
    // Only the driver on top moves on: a step pushed in the meantime is what the user sees.
    if (GXControllerStack* controllers = stack(); !controllers || controllers->peekController() != this) return;
    // Tested before the other flags because it overrides them: a supervised or nearby-device
    // screen went away without success, so the user starts again at the language. Clearing the
    // flag first lets the next uncovering move on. The device set-up manager is started again,
    // since a supervised set-up stops it.
    if (_wasBuriedForSetup) {
        _wasBuriedForSetup = false;
        _showLanguageChooser();
        KRXYDDeviceSetupManager::sharedInstance()->start();
    } else if (!_isNetworkSetupDone) {
        // From the network step on, the device set-up manager no longer runs; _popToNetworkSetup
        // leads back through here as well.
        KRXYDDeviceSetupManager::sharedInstance()->stop();
        _setupNetworking();
    } else if (!_wasNetworkTested) {
        _startNetworkTest();
    } else if (!_didBeginLocaleAutodetect) {
        _beginLocaleAutodetect();
    } else if (!_wasLocaleSelected) {
        _waitForLocaleAutodetect();
    } else if (_didShowPrivacyNotice) {
        // Reached when the notice has left the stack, which is what Continue does.
        _setupDone(nullptr);
    } else {
        // Reached when the locale spinner has popped itself, as the notice was not yet due while
        // it showed.
        _showPrivacyNotice();
    }
}

bool HNSetupWelcomeController::gxEventAction(GXEvent& event) {
    // Reports Menu as handled, so the press goes no further and set-up cannot be left this way.
    // While a wireless step is held it returns false instead. Other events are reported as not
    // handled.
    return event.remoteAction() == kGXRemoteMenuButton && !_netSetupController;
}

// ---- Language ----

void HNSetupWelcomeController::_showLanguageChooser() {
    auto step = HNLanguageController::control();
    // languageStep searches by this label; without it neither the greeting nor the nearby-device
    // texts could follow the highlighted language.
    step->addLabel(kHNLanguageControllerLabel);
    step->setUseSaylineGreeting(true);
    if (GXControllerStack* controllers = stack()) controllers->pushController(step);
}

// ---- Network ----

void HNSetupWelcomeController::_setupNetworking() {
    // An old wireless step is forgotten first. With a wired connection the pointer then stays
    // null, and gxEventAction relies on that.
    _netSetupController = nullptr;
    GXIPConfiguration::startMonitoringNetworkChanges();
    // Interface 0 is the wired one. If it is active there is nothing to ask, so the network step
    // counts as done and the test follows at once.
    if (GXIPConfiguration::initFromCurrentConfiguration()->isActiveForInterface(0)) {
        _isNetworkSetupDone = true;
        _startNetworkTest();
    } else {
        // Name and password are those a nearby device handed over in performSetupWithInfo, if it
        // did.
        auto step = HNWirelessSetupController::initWithNetworkName(_preselectedNetworkName, _preselectedNetworkPassword);
        step->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(pf::Ref<HNSetupWelcomeController>(this)));
        _netSetupController = step;
        if (GXControllerStack* controllers = stack()) controllers->pushController(step);
    }
    // The greeting ends for good once the network step begins, on either branch.
    _cancelSaylineGreeting();
}

void HNSetupWelcomeController::wirelessSetupSucceeded() {
    // Only flags are set here; the flow moves on when the driver is uncovered. Marking the test as
    // done skips the separate test screen.
    _isNetworkSetupDone = true;
    _wasNetworkTested = true;
    _didNetworkSetupSucceed = true;
}

void HNSetupWelcomeController::wirelessSetupFailed() {
    // A failed wireless step still counts as done and tested, otherwise it would come up again.
    // With _didNetworkSetupSucceed false, the locale step then skips detection and goes straight
    // to the privacy notice.
    _isNetworkSetupDone = true;
    _wasNetworkTested = true;
    _didNetworkSetupSucceed = false;
}

void HNSetupWelcomeController::_startNetworkTest() {
    auto test = KRXHXTestController::initForNetworkNotifying(
        nullptr, pf::IWeak<KRXHXTestResultDelegate>(pf::Ref<HNSetupWelcomeController>(this)));
    // Set before the push, so that the driver does not start a second test when it is uncovered.
    // testCompleted takes it back on failure.
    _wasNetworkTested = true;
    if (GXControllerStack* controllers = stack()) controllers->pushController(test);
}

void HNSetupWelcomeController::testCompleted(bool reachable) {
    GXControllerStack* controllers = stack();
    if (reachable) {
        _didNetworkSetupSucceed = true;
        _wasNetworkTested = true;
        // The flags are already set when this uncovers the driver, so _runNextStep goes on to the
        // locale.
        if (controllers) controllers->popToControllerWithLabel(kHNSetupWelcomeLabel);
        return;
    }
    _didNetworkSetupSucceed = false;
    // The test is owed again until it passes or the user skips: a manual configuration from the
    // failure screen comes back here, and a box whose new address was never tried would go on
    // without the network it may now have.
    _wasNetworkTested = false;
    _KRXLog(3, kKRXSystemLog, "NET: failed to connect to Internet for wired network");
    // The null network selects the wired case on the failure screen. The label makes a finished
    // manual configuration pop all the way to this driver, where the test is still owed and runs
    // again.
    if (controllers)
        controllers->pushController(HNNetworkFailureController::initForNetwork(nullptr, std::string(kHNSetupWelcomeLabel)));
}

void HNSetupWelcomeController::_popToNetworkSetup(pf::Notification*) {
    // Start Over goes back to the network, not to the language. The flags are reset before
    // popping, because the pop is what leads to _runNextStep.
    _isNetworkSetupDone = false;
    _wasNetworkTested = false;
    _didNetworkSetupSucceed = false;
    if (GXControllerStack* controllers = stack()) controllers->popToControllerWithLabel(kHNSetupWelcomeLabel);
}

void HNSetupWelcomeController::_networkFailedNotification(pf::Notification*) {
    _didNetworkSetupSucceed = false;
    _wasNetworkTested = true;
    // Without a network the locale cannot be detected, so both locale flags are set as if that
    // step were over. When the network step already counts as done, the privacy notice is next.
    _didBeginLocaleAutodetect = true;
    _wasLocaleSelected = true;
    if (GXControllerStack* controllers = stack()) controllers->popToControllerWithLabel(kHNSetupWelcomeLabel);
}

// ---- Locale ----

HNLocaleSetupController* HNSetupWelcomeController::_localeController() {
    // Made on first use and then kept, because the spinner asked for later must belong to the same
    // object that started the detection.
    if (!_localeSetupController) _localeSetupController = pf::make<HNLocaleSetupController>();
    return _localeSetupController.get();
}

void HNSetupWelcomeController::_beginLocaleAutodetect() {
    // Past this point a supervised set-up request is no longer accepted.
    _stopListeningForSupervisedSetup();
    _didBeginLocaleAutodetect = true;
    // Detection is started only with a working network; otherwise the locale controller is not
    // even created.
    if (_didNetworkSetupSucceed) _localeController()->autosetLocale();
    _waitForLocaleAutodetect();
}

void HNSetupWelcomeController::_waitForLocaleAutodetect() {
    // Set before any screen is pushed, so that uncovering the driver after the spinner leads on to
    // the privacy notice instead of back here.
    _wasLocaleSelected = true;
    if (!_didNetworkSetupSucceed) {
        _KRXLog(3, kKRXSystemLog, "SETUP/locale spinner skipped, no net");
        _showPrivacyNotice();
        return;
    }
    pf::Ref<GXTextWithSpinnerController> spinner(_localeController()->autoPoppingSpinner());
    // No spinner means the detection has already finished and there is nothing to wait for.
    if (!spinner) {
        _KRXLog(3, kKRXSystemLog, "SETUP/locale already complete, not showing spinner");
        _showPrivacyNotice();
        return;
    }
    // The spinner removes itself when the detection ends, and that uncovers the driver.
    if (GXControllerStack* controllers = stack()) controllers->pushController(spinner);
}

// ---- Privacy notice and the end ----

void HNSetupWelcomeController::_showPrivacyNotice() {
    // Set even if the notice turns out not to be needed. When it is pushed, the flag makes the
    // next uncovering end set-up instead of showing it again.
    _didShowPrivacyNotice = true;
    if (!HNPrivacyNoticeController::needsToBeShown()) {
        _setupDone(nullptr);
        return;
    }
    if (GXControllerStack* controllers = stack()) controllers->pushController(pf::make<HNPrivacyNoticeController>());
}

void HNSetupWelcomeController::_setupDone(pf::Object*) {
    // Keeps the object alive to the end of the method, even if a call below drops the stack's
    // reference to it.
    pf::Ref<HNSetupWelcomeController> protectedThis(this);
    auto settings = KRXSettingsFacade::sharedInstance();
    settings->setAutomaticallyApplySoftwareUpdates(true);
    // The question about diagnostics is left out if a nearby device sent an answer, or if a
    // supervised set-up was both requested and successful. An internal build switches crash
    // reporting on without asking, and in the remaining case the user is asked.
    if (_tapToSetupDecidedDiagnostics) {
        _KRXLog(5, kKRXSystemLog, "SETUP: Skipping crash reporting dialog - tap to setup succeeded.");
    } else if (_supervisedSetupWasRequested && _supervisedSetupSucceeded) {
        _KRXLog(5, kKRXSystemLog, "SETUP: Skipping crash reporting dialog - supervised setup succeeded.");
    } else if (settings->runningAnInternalBuild()) {
        _KRXLog(5, kKRXSystemLog, "SETUP: auto-enable crash reporting.");
        settings->setCrashReportingEnabled(true);
    } else {
        GXUsageReporterOptInDialog::showAndSetPreference();
    }

    // Only a nearby device supplies an account. Without one, or with one that has no name, there
    // is no sign-in to wait for.
    if (!_initialUserAccount || _initialUserAccount->accountName().empty()) {
        _finishSetupAndRestart();
        return;
    }
    if (GXControllerStack* controllers = stack())
        controllers->pushController(
            pf::make<GXTextWithSpinnerController>("", localizedStoreString("LumoraMusicStoreConnecting")));
    pf::Weak<HNSetupWelcomeController> weakThis(this);
    // The password the nearby device handed over waits in the account's keychain item: nobody at
    // this box could be asked for it.
    KRXStoreAccountManager::sharedInstance()->authenticateAccountWithPasswordAllowPromptCompletion(
        _initialUserAccount, _initialUserAccount->password(), true, [weakThis](bool, pf::Ref<pf::Error>) {
            // The result of the sign-in is ignored on purpose of the flow: success or failure,
            // set-up finishes, so a refused password does not hold the box here.
            if (auto strong = weakThis.strongRef()) strong->_finishSetupAndRestart();
        });
}

void HNSetupWelcomeController::_finishSetupAndRestart() {
    auto preferences = shellPreferences();
    // The flag is written before the restart below, or the box would come up in set-up again. A
    // failed write is logged and does not stop the rest.
    preferences->setBoolForKey(true, kKRXSetupDoneKey);
    if (!preferences->synchronize()) _KRXLog(3, kKRXSystemLog, "SETUP: Failed to set setup done flag.");
    _cancelSaylineGreeting();
    // Compared with the values captured at construction. Starting with en and US and choosing fr
    // gives languageChanged true and localeChanged false, and one of them is enough to restart.
    // Changing a value and changing it back needs no restart.
    const bool languageChanged = pf::systemLanguage() != _initialSystemLanguage;
    const bool localeChanged = pf::systemCountryCode() != _initialLocaleCountryCode;
    if (languageChanged || localeChanged) {
        _KRXLog(5, kKRXSystemLog, "SETUP: Change of language:%d or locale:%d requires restart.", int(languageChanged),
                int(localeChanged));
        pf::SystemApplicationService::shutDown(true);
        return;
    }
    _KRXLog(5, kKRXSystemLog, "SETUP: Language and locale didn't change, no restart required.");
    // Without a restart, the launch that set-up held up is completed in the running application.
    if (auto* application = GXApplicationInterface::shared()) application->completeNormalApplicationDidFinishLaunching();
}

// ---- Supervised set-up ----

void HNSetupWelcomeController::_stopListeningForSupervisedSetup() {
    // The flag makes a second call harmless, and it also tells the destructor that the outside
    // request is already deregistered.
    if (!_listeningForSupervisedSetup) return;
    _listeningForSupervisedSetup = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kHNStartSupervisedSetupNotification, nullptr);
    (void)GXTolvarNotificationTranslator::deregisterTolvarNotification(kHNConfiguratorStartSetup);
}

void HNSetupWelcomeController::_startSupervisedSetup(pf::Notification*) {
    _KRXLog(3, kKRXSystemLog, "Start Supervised Setup");
    // A name assigned to the device is passed on to the device interface. A missing name or one of
    // the wrong type is only logged, and the supervised set-up goes on without it.
    pf::Value name =
        KRXPreferences::preferencesForDomain(pf::LockdownService::kDomain)->objectForKey(kHNUserAssignedDeviceNameKey);
    if (name.isString()) {
        const std::string deviceName = name.stringValue("");
        _KRXLog(3, kKRXSystemLog, "SETUP: Transferring initial device name to preferences: %@.", deviceName);
        if (auto* device = PFDeviceInterface::shared()) device->setHWDeviceName(deviceName);
    } else if (!name.isNull()) {
        _KRXLog(3, kKRXSystemLog, "SETUP: Wrong type for device name.");
    } else {
        _KRXLog(3, kKRXSystemLog, "SETUP: Failed to get device name.");
    }
    _supervisedSetupWasRequested = true;
    // Reset on each request, so an earlier success does not count for a later run that fails.
    _supervisedSetupSucceeded = false;
    KRXYDDeviceSetupManager::sharedInstance()->stop();

    auto supervised = pf::make<HNSupervisedSetupController>(GXLocalizedString("SupervisedSetupTitleOOB"),
                                                            GXLocalizedString("SupervisedSetupTextOOB"));
    // As its delegate, this object gets network results from the supervised screen through the
    // same two methods as from the wireless step.
    supervised->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(pf::Ref<HNSetupWelcomeController>(this)));
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are tied to this one screen as sender, so the outcome of another instance
    // does not arrive here. _supervisedSetupFinished removes them with the same object.
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_supervisedSetupFinished,
                                          HNSupervisedSetupControllerSucceeded, supervised.get());
    center->addObserverSelectorNameObject(this, &HNSetupWelcomeController::_supervisedSetupFinished,
                                          HNSupervisedSetupControllerFailed, supervised.get());
    _supervisedController = supervised;
    // Assumes failure until told otherwise: if the screen goes away without reporting success,
    // _runNextStep returns to the language step.
    _wasBuriedForSetup = true;
    // Whatever step showed is dropped, the wireless step with it.
    _netSetupController = nullptr;
    if (GXControllerStack* controllers = stack())
        controllers->replaceControllersAboveLabelWithController(kHNSetupWelcomeLabel, supervised);
}

void HNSetupWelcomeController::_supervisedSetupFinished(pf::Notification* notification) {
    if (notification->name() == HNSupervisedSetupControllerSucceeded) {
        _KRXLog(3, kKRXSystemLog, "Supervised Setup Succeeded");
        _supervisedSetupSucceeded = true;
        // Clearing this lets the flow continue after the supervised screen instead of starting
        // again at the language.
        _wasBuriedForSetup = false;
        shellPreferences()->setBoolForKey(true, "SupervisedSetupComplete");
    } else {
        _KRXLog(3, kKRXSystemLog, "Supervised Setup Failed");
        // Whatever the screen reported of the network, the network step runs again after the
        // language: a failed supervised set-up proves nothing about the box's connection.
        _isNetworkSetupDone = false;
        _wasNetworkTested = false;
        _didNetworkSetupSucceed = false;
        // The manager was stopped when the supervised set-up began; after a failure, set-up from a
        // nearby device becomes possible again.
        KRXYDDeviceSetupManager::sharedInstance()->start();
        // The reason from the notification decides the suffix of the name that is posted
        // system-wide for the configuration tool.
        const std::string name = supervisedFailureNotification(
            notification->userInfo().objectForKey(kHNSupervisedSetupFailureReasonKey));
        if (!pf::SystemNotifications::postNotificationName(name))
            _KRXLog(3, kKRXSystemLog, "SETUP: could not tell the configuration tool: %@", name);
    }
    auto center = pf::NotificationCenter::defaultCenter();
    // Either outcome ends both registrations, since one run reports success or failure and the
    // next run adds its own pair.
    center->removeObserverNameObject(this, HNSupervisedSetupControllerSucceeded, notification->object());
    center->removeObserverNameObject(this, HNSupervisedSetupControllerFailed, notification->object());
    _supervisedController = nullptr;
}

// ---- Set-up from a nearby device ----

void HNSetupWelcomeController::prepareForSetupWithDeviceName(const std::string& deviceName, const std::string& code) {
    _tapToSetupSucceeded = false;
    GXControllerStack* controllers = stack();
    std::optional<std::string> localization;
    // Taken from the highlighted row, as the chosen language is not yet the system's. Without a
    // language step the localization stays empty and the texts come from the usual lookup.
    if (auto* step = languageStep(controllers)) {
        step->setScanningForBluetoothDevicesDisabled(true);
        localization = step->highlightedLocalization();
    }
    const std::string title = stringInLocalization("SetUpTitle", localization);
    std::string status = formatWithDeviceName(stringInLocalization("PreparingToSetUpStatus", localization), deviceName);
    // The sender gives this code back; without it the exchange is refused.
    if (!code.empty()) status += "\n" + code;
    auto preparing =
        KRXSetupTextController::initWithTitle(title, status, stringInLocalization("PreparingToSetUpCancel", localization));
    // performSetupWithInfo recognises the screen by this identifier when it has to close it.
    preparing->setIdentifier(kHNSetupPreparingIdentifier);
    if (controllers) controllers->pushController(preparing);
    // If this screen is closed before the information arrives, the flow goes back to the language
    // step. performSetupWithInfo clears the flag on arrival.
    _wasBuriedForSetup = true;
    _cancelSaylineGreeting();
}

void HNSetupWelcomeController::performSetupWithInfo(const pf::Value& info) {
    // The values are taken over only while the network step is still ahead, as that is the step
    // that uses the network name and password. Each entry is checked for its type, so a missing or
    // malformed one is passed over without affecting the others.
    if (!_isNetworkSetupDone) {
        const pf::Value& language = info.objectForKey(kYDDeviceSetupInfoKeyLanguage);
        if (language.isString() && !pf::setSystemLanguage(language.stringValue("")))
            _KRXLog(3, kKRXSystemLog, "SETUP: the language from the nearby device was refused");
        const pf::Value& country = info.objectForKey(kYDDeviceSetupInfoKeyCountryCode);
        if (country.isString()) {
            // The locale is marked as set only if the country was accepted.
            if (pf::setSystemCountryCode(country.stringValue("")))
                shellPreferences()->setBoolForKey(true, kHNLocaleHasBeenSetKey);
            else
                _KRXLog(3, kKRXSystemLog, "SETUP: the country from the nearby device was refused");
        }
        const pf::Value& ssid = info.objectForKey(kYDDeviceSetupInfoKeyNetworkSSID);
        if (ssid.isString()) _preselectedNetworkName = ssid.stringValue("");
        const pf::Value& password = info.objectForKey(kYDDeviceSetupInfoKeyNetworkPassword);
        if (password.isString()) _preselectedNetworkPassword = password.stringValue("");
        // The cast gives null for a missing entry or another kind of object, and an account stored
        // earlier then stays.
        if (auto* account = dynamic_cast<QVAccount*>(info.objectForKey(kYDDeviceSetupInfoKeyStoreAccount).objectValue().get()))
            _initialUserAccount = pf::Ref<QVAccount>(account);
    }
    // Cleared before the pop below, so that _runNextStep moves on to the network instead of
    // showing the languages again.
    _wasBuriedForSetup = false;
    _tapToSetupSucceeded = true;
    // It is the presence of a boolean that counts, not its value: false is an answer too, and the
    // question at the end is skipped.
    if (info.objectForKey(kYDDeviceSetupInfoKeyDiagnosticsEnabled).isBool()) _tapToSetupDecidedDiagnostics = true;
    GXControllerStack* controllers = stack();
    // Popped only if the preparing screen is on top, so that another screen pushed over it is not
    // closed by mistake.
    if (controllers && controllers->peekController() &&
        controllers->peekController()->identifier() == kHNSetupPreparingIdentifier)
        controllers->popController();
}

void HNSetupWelcomeController::_automaticSetupDisabled(pf::Notification*) {
    // Only the language step shows this prompt; if it is not on the stack, the notification has no
    // effect.
    if (auto* step = languageStep(stack())) step->setPromptForAutomaticSetupDisabled(true);
}

// ---- The spoken greeting ----

void HNSetupWelcomeController::_startSaylineGreetingTimer(double interval) {
    // Stopping the old timer keeps a single one running, so a restart postpones the greeting
    // instead of adding another.
    if (_saylineGreetingTimer) _saylineGreetingTimer->invalidate();
    pf::Weak<HNSetupWelcomeController> weakThis(this);
    _saylineGreetingTimer =
        pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(interval, false, [weakThis](pf::Timer*) {
            if (auto strong = weakThis.strongRef()) strong->_playSaylineGreeting();
        });
}

void HNSetupWelcomeController::_restartSaylineGreetingTimer(pf::Notification*) {
    // Once the greeting was cancelled, a restart request no longer revives it.
    if (!_saylineGreetingCancelled) _startSaylineGreetingTimer(kGreetingFirstDelay);
}

void HNSetupWelcomeController::_cancelSaylineGreeting() {
    // Stopping the timer alone would not do, as the restart notification could start a new one;
    // the flag blocks that, and no method here clears it.
    _saylineGreetingCancelled = true;
    if (_saylineGreetingTimer) _saylineGreetingTimer->invalidate();
    _saylineGreetingTimer = nullptr;
}

void HNSetupWelcomeController::_playSaylineGreeting() {
    if (_saylineGreetingCancelled) return;
    std::string language;
    // Empty when there is no language step or nothing is highlighted.
    if (auto* step = languageStep(stack())) language = step->highlightedLocalization().value_or("");
    GXSayline* sayline = GXSayline::shared();
    // With the screen reader on, the Bluetooth message is spoken, but not over speech in progress:
    // it tries again after the first delay. With it off, the general greeting is spoken instead.
    if (GXSayline::isEnabled() && sayline) {
        if (sayline->isSpeaking()) {
            _startSaylineGreetingTimer(kGreetingFirstDelay);
            return;
        }
        sayline->speakBluetoothOOBMessageInLanguage(language);
    } else if (sayline) {
        sayline->speakGreetingMessageInLanguage(language);
    }
    // Each timer fires once, so the next greeting is scheduled here, also when no speech object
    // exists.
    _startSaylineGreetingTimer(kGreetingRepeatDelay);
}
