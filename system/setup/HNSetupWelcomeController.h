#pragma once

#include "platform/base/Value.h"
#include "settings/network/HNWirelessSetupResultDelegate.h"
#include "settings/network/KRXHXTestController.h"
#include "system/setup/KRXYDDeviceSetupManager.h"
#include "ui/controllers/GXController.h"

#include <optional>
#include <string>

class HNLocaleSetupController;
class QVAccount;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* kHNLanguageControllerLabel = "LanguageController";
inline constexpr const char* kHNSetupPreparingIdentifier = "SetupPreparingIdentifier";
inline constexpr const char* kHNStartSupervisedSetupNotification = "HNStartSupervisedSetup";
inline constexpr const char* kHNConfiguratorStartSetup = "com.zelto.vimmera.configurator.start-setup";
inline constexpr const char* kHNConfiguratorSetupFailed = "com.zelto.vimmera.configurator.setup-failed";
inline constexpr const char* kKRXSetupDoneKey = "KRXSetupDone";
// Where a configuration tool leaves the name it gave the box.
inline constexpr const char* kHNUserAssignedDeviceNameKey = "UserAssignedDeviceName";

// The invisible driver of first-run set-up. It stays at the bottom of the stack (labelled
// "SetupWelcome") and, each time it is on top again, pushes the next step: language, network
// (wired test or wireless chooser), locale, privacy notice; then it asks for diagnostics consent,
// signs a handed-over store account in and either restarts the shell (language or country
// changed) or lets the launch go on to the main menu. Set-up from a nearby device and supervised
// set-up join it. While the language is chosen the screen reader greets the user. Main thread.
class HNSetupWelcomeController final : public GXController,
                                       public KRXHXTestResultDelegate,
                                       public HNWirelessSetupResultDelegate,
                                       public KRXYDDeviceSetupTarget {
public:
    static constexpr double kGreetingFirstDelay = 15;
    static constexpr double kGreetingRepeatDelay = 60;

    HNSetupWelcomeController();

    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    bool gxEventAction(GXEvent& event) override;

    void testCompleted(bool reachable) override;
    void wirelessSetupFailed() override;
    void wirelessSetupSucceeded() override;

    void prepareForSetupWithDeviceName(const std::string& deviceName, const std::string& code) override;
    void performSetupWithInfo(const pf::Value& info) override;

    // The state of the flow, for tests and the log.
    bool isNetworkSetupDone() const { return _isNetworkSetupDone; }
    bool didNetworkSetupSucceed() const { return _didNetworkSetupSucceed; }
    bool wasNetworkTested() const { return _wasNetworkTested; }
    bool tapToSetupSucceeded() const { return _tapToSetupSucceeded; }
    bool saylineGreetingCancelled() const { return _saylineGreetingCancelled; }

private:
    ~HNSetupWelcomeController() override;

    void _runNextStep();
    void _showLanguageChooser();
    void _setupNetworking();
    void _startNetworkTest();
    void _beginLocaleAutodetect();
    void _waitForLocaleAutodetect();
    void _showPrivacyNotice();
    void _setupDone(pf::Object* sender);
    void _finishSetupAndRestart();
    HNLocaleSetupController* _localeController();
    void _popToNetworkSetup(pf::Notification* notification);
    void _networkFailedNotification(pf::Notification* notification);
    void _startSupervisedSetup(pf::Notification* notification);
    void _supervisedSetupFinished(pf::Notification* notification);
    void _automaticSetupDisabled(pf::Notification* notification);
    void _stopListeningForSupervisedSetup();
    void _startSaylineGreetingTimer(double interval);
    void _restartSaylineGreetingTimer(pf::Notification* notification);
    void _cancelSaylineGreeting();
    void _playSaylineGreeting();

    pf::Ref<GXController> _netSetupController;
    bool _isNetworkSetupDone = false;
    bool _didNetworkSetupSucceed = false;
    // Handed over by a nearby device; they stay in memory and go only to the network chooser.
    std::optional<std::string> _preselectedNetworkPassword;
    std::optional<std::string> _preselectedNetworkName;
    std::string _initialSystemLanguage;
    std::string _initialLocaleCountryCode;
    pf::Ref<QVAccount> _initialUserAccount;
    bool _wasNetworkTested = false;
    bool _didBeginLocaleAutodetect = false;
    bool _wasLocaleSelected = false;
    bool _didShowPrivacyNotice = false;
    bool _wasBuriedForSetup = false;
    bool _supervisedSetupWasRequested = false;
    bool _supervisedSetupSucceeded = false;
    bool _tapToSetupSucceeded = false;
    // A boolean diagnostics answer came with the nearby device's information: only then does the
    // consent dialog count as answered.
    bool _tapToSetupDecidedDiagnostics = false;
    bool _listeningForSupervisedSetup = false;
    bool _saylineGreetingCancelled = false;
    pf::Ref<pf::Timer> _saylineGreetingTimer;
    pf::Ref<HNLocaleSetupController> _localeSetupController;
    pf::Ref<GXController> _supervisedController;
};
