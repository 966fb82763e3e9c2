#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "shell/app/GXApplicationDelegate.h"
#include "shell/mainmenu/KRXMainMenuControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GXApplication;
class GXController;
class HNController;
class HNMainMenuServices;
class KRXControlViewController;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Launch option: the URL the shell was opened with (a string).
inline constexpr const char* kHNLaunchOptionsURLKey = "HNLaunchOptionsURLKey";
// Posted by the box services when the box wakes from sleep.
inline constexpr const char* kHNDeviceWillWakeFromSleepNotification = "KRXDeviceWillWakeFromSleepNotification";
inline constexpr const char* GXSupervisedSetupRequested = "GXSupervisedSetupRequested";
inline constexpr const char* GXTimeZoneAutoUpdateFailedNotification = "GXTimeZoneAutoUpdateFailedNotification";

// The application delegate: brings the shell up in four phases on the main thread (the window
// and root view; peripherals, settings and the first responder; the store and merchants; the
// services of the other features and the main menu under a wait prompt), keeps the registry
// through which screens keep Play/Pause from the background audio player, and answers the
// requests that come from outside the start-up sequence (launch URLs, the end of another
// application, memory pressure, wake, supervised set-up). A launch for a URL other than the
// full-launch one is limited: it leaves the store, the media-library server and the main menu out
// until a feature needs the store (_initializeStoreFacilities).
//
// Services of other features are reached through their interfaces (shell/services/); a step
// whose service is not installed is logged ("<step>: no service") and skipped.
// Main thread; lives as long as the program.
class HNAppDelegate final : public pf::Object, public GXApplicationDelegate, public KRXMainMenuControllerDelegate {
public:
    // Makes the main menu, the root of the controller stack; it reports rearrangements to
    // didUpdateAvailableAppliancesForMainMenu(). Null (or no factory) leaves an empty root.
    using MainMenuFactory = std::function<pf::Ref<GXController>(HNAppDelegate& delegate)>;
    // A row of the launch-URL table: the "Class" and "Method" it answers to, the senders allowed to
    // use it, the parameters it takes with their types ("integer", "string", "bool"), and what it
    // runs with the URL's parameters.
    struct LaunchURLAction {
        std::string className;
        std::string method;
        std::vector<std::string> senders;
        std::vector<std::pair<std::string, std::string>> parameterTypes;
        std::function<void(const pf::Value& parameters)> run;
    };

    explicit HNAppDelegate(GXApplication* application);

    void setMainMenuFactory(MainMenuFactory factory) { _mainMenuFactory = std::move(factory); }
    void addLaunchURLAction(LaunchURLAction action);

    // Phase 1; always YES. Phase 2 follows on a later pass of the main run loop.
    bool applicationDidFinishLaunchingWithOptions(const pf::Value& launchOptions);
    void _startNormalApplicationDidFinishLaunching();
    void completeNormalApplicationDidFinishLaunching() override;
    void _postMediaHostBootstrap();
    void _setupApplianceManager();

    void _installMainMenu();
    void _dismissWaitingForMainMenuController();
    // After every rearrangement of the main menu's appliances.
    void didUpdateAvailableAppliancesForMainMenu(GXController* mainMenu);
    void didUpdateAvailableAppliancesForMainMenu(KRXMainMenuController& mainMenu) override;

    bool ignorePlayPauseEvents() override;
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override;
    void unregisterIgnorePlayPauseForClient(const std::string& client) override;

    // Registrations made during start-up.
    void _registerAccountTypes();
    void _registerMelviraPlayer();
    void _registerParentalControls();
    void _setupPowerManagement();
    void _initializeStoreFacilities();

    // Requests and events from outside the start-up sequence.
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& sourceApplication,
                                                       const pf::Value& annotation);
    void _handleProcessDidExit(const std::string& bundleIdentifier);
    void _lowMemoryNotification(pf::Notification* notification);
    void _deviceWillWakeFromSleep(pf::Notification* notification);
    void _startSupervisedSetup(pf::Notification* notification);
    void _eatLeftoverCookies();
    void _adjustScreenSaverPreferences();
    void _determineIfWhatsNewShouldBeShown();
    void _startAnyPostBootActions();
    void _timeZoneNotification(pf::Notification* notification);

    bool limitedLaunch() const { return _limitedLaunch; }
    void setLimitedLaunch(bool limited) { _limitedLaunch = limited; }
    bool shouldShowWhatsNew() const { return _shouldShowWhatsNew; }
    KRXControlViewController* rootViewController() const { return _rootViewController.get(); }
    GXController* waitingForMainMenuController() const { return _waitingForMainMenuController.get(); }
    // The registry as "clientID=YES|NO", oldest first ("-" for a registration without a name).
    std::vector<std::string> ignorePlayPauseRegistryForTesting() const;

private:
    ~HNAppDelegate() override;

    struct IgnoreEntry {
        bool ignore = false;
        std::optional<std::string> clientID;
    };

    static void setStatusLightOnLater();
    static void registerPlayerClasses();
    void makeFirstResponderIfNeeded();
    void resetIgnorePlayPauseRegistry();
    void scheduleWaitPromptDismissal(double seconds, pf::Ref<pf::Timer>* slot);
    void runFirstRunSetUp();
    void observe(const std::string& name, void (HNAppDelegate::*handler)(pf::Notification*));

    pf::Weak<GXApplication> _application;
    pf::Ref<HNController> _controller;
    std::optional<std::vector<IgnoreEntry>> _ignorePlayPauseEventsQueue;
    bool _shouldShowWhatsNew = false;
    bool _timeIsSet = false;
    pf::Ref<GXController> _waitingForMainMenuController;
    pf::Ref<pf::Object> _appExitObserver;
    pf::Ref<pf::Object> _universalSearchPlaybackManager;
    bool _limitedLaunch = false;
    pf::Ref<KRXControlViewController> _rootViewController;

    MainMenuFactory _mainMenuFactory;
    // What the main menu asks of the shell; installed with the menu.
    std::unique_ptr<HNMainMenuServices> _mainMenuServices;
    std::vector<LaunchURLAction> _launchURLActions;
    pf::Ref<pf::Timer> _waitPromptLatestDismissal;
    pf::Ref<pf::Timer> _waitPromptEarlyDismissal;
    std::vector<pf::Ref<pf::Object>> _observerTokens;
};
