#pragma once

#include "media/player/KRXMelviraManagerInterface.h"
#include "ui/core/foundation/GXSingleton.h"

#include <optional>
#include <string>
#include <vector>

class GXStateMachine;
class GXTextEntryDialog;
namespace pf {
class AudioRouteController;
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* KRXMelviraStateMachineName = "KRXMelviraManager State Machine";

inline constexpr const char* KRXMelviraStateSelectedSpeakerEnabled = "KRXMelviraStateSelectedSpeakerEnabled";
inline constexpr const char* KRXMelviraStateSelectedSpeakerDisabled = "KRXMelviraStateSelectedSpeakerDisabled";
inline constexpr const char* KRXMelviraStateSpeakerTriggerOnscreenCode = "KRXMelviraStateSpeakerTriggerOnscreenCode";
inline constexpr const char* KRXMelviraStateSpeakerAuthenticating = "KRXMelviraStateSpeakerAuthenticating";
inline constexpr const char* KRXMelviraStateHandlingAuthFailed = "KRXMelviraStateHandlingAuthFailed";
inline constexpr const char* KRXMelviraStateDisablingSpeaker = "KRXMelviraStateDisablingSpeaker";
inline constexpr const char* KRXMelviraStateSleeping = "KRXMelviraStateSleeping";
inline constexpr const char* KRXMelviraStateWaitingForSpeakerList = "KRXMelviraStateWaitingForSpeakerList";

inline constexpr const char* KRXMelviraEventPortStatusChanged = "KRXMelviraEventPortStatusChanged";
inline constexpr const char* KRXMelviraEventAuthFailure = "KRXMelviraEventAuthFailure";
inline constexpr const char* KRXMelviraEventActiveRouteChanged = "KRXMelviraEventActiveRouteChanged";
inline constexpr const char* KRXMelviraEventPickableRoutesChanged = "KRXMelviraEventPickableRoutesChanged";
inline constexpr const char* KRXMelviraEventUserSelectedSpeaker = "KRXMelviraEventUserSelectedSpeaker";
inline constexpr const char* KRXMelviraEventPlayerDisablingSelectedRoute = "KRXMelviraEventPlayerDisablingSelectedRoute";
inline constexpr const char* KRXMelviraEventSpeakersReady = "KRXMelviraEventSpeakersReady";
inline constexpr const char* KRXMelviraEventPrepareForSleep = "KRXMelviraEventPrepareForSleep";

inline constexpr const char* KRXMelviraErrorUserCanceled = "KRXMelviraErrorUserCanceled";
inline constexpr const char* KRXMelviraErrorUnknownFailure = "KRXMelviraErrorUnknownFailure";
inline constexpr const char* KRXMelviraErrorEnexpectedSpeakerChange = "KRXMelviraErrorEnexpectedSpeakerChange";

// The preference of the shell's domain holding the route UID of the chosen speaker.
inline constexpr const char* KRXMelviraSelectedSpeakersKey = "OlventSelectedSpeakers";

// How long a chosen speaker may take to appear among the routes.
inline constexpr double KRXMelviraRouteSearchTimeout = 5.0;
// After waking, the picked route is read again this much later.
inline constexpr double KRXMelviraWakeRouteCheckDelay = 10.0;
// A connection that neither succeeds nor fails within this time is given up.
inline constexpr double KRXMelviraConnectTimeout = 60.0;

// The owner of the choice of wireless speakers: lists the routes the platform offers as the
// speakers the menus show, remembers the chosen one across restarts, connects to it (with a
// password or an on-screen code where it asks for one) while something plays, and gives it up
// when nothing plays, when the box sleeps or when the route changes under it. The platform's
// replies are handled in order by a named state machine. Main thread.
class KRXMelviraManager final : public GXSingleton<KRXMelviraManager>, public KRXMelviraManagerInterface {
public:
    // The one manager of the program, over the shared route controller; the first call installs
    // it as the players' speaker manager.
    static pf::Ref<KRXMelviraManager> sharedInstance();
    explicit KRXMelviraManager(pf::Ref<pf::AudioRouteController> routes);

    GXStateMachine& stateMachine() const { return *_stateMachine; }
    std::string currentState() const;

    // KRXMelviraManagerInterface
    std::string lintroDeviceID() override;
    bool isActivelyUsingAlternateSpeakers() const override;
    bool areAlternateSpeakersSelected() const override;
    bool speakerIsDefaultRoute(const pf::Value& route) const override;
    void enableSelectedRoute() override;
    void disableSelectedRouteWithDelay(float seconds) override;
    void disableSelectedRoute() override;
    bool destinationIsVimmera() const override { return _destinationIsVimmera; }
    KRXMelviraVolumeSlider* onScreenVolumeSlider() const override { return _onScreenVolumeSlider; }
    const pf::Object* notificationObject() const override { return this; }
    std::vector<pf::Value> pickableSpeakers() const override;
    void setDiscoveryActiveForVisibleList(bool active) override;
    pf::Value pickableRouteForUID(const std::string& uid) const override;
    bool speakerIsSelected(const pf::Value& route) const override;
    void selectRoute(const pf::Value& route) override;
    float volume() const override;
    bool isMuted() const override;

    void setOnScreenVolumeSlider(KRXMelviraVolumeSlider* slider) override { _onScreenVolumeSlider = slider; }
    void setDiscoveryActiveForConnecting(bool active);
    bool discoveryActiveForVisibleList() const { return _discoveryActiveForVisibleList; }
    bool discoveryActiveForConnecting() const { return _discoveryActiveForConnecting; }

    static bool speakerHasPassword(const pf::Value& route);
    static bool speakerHasPINCode(const pf::Value& route);
    static bool speakerSupportsOlventVideo(const pf::Value& route);
    static std::string speakerUIDForInfo(const pf::Value& route);
    std::string speakerNameForInfo(const pf::Value& route) const override;
    pf::Value defaultRoute() const;
    const pf::Value& pickableRoutes() const { return _pickableRoutes; }

    // The stored password of the speaker, or nullopt.
    std::optional<std::string> cachedPasswordForSpeaker(const pf::Value& route) const;
    // Nullopt or empty removes the speaker's account.
    void setCachedPasswordForSpeaker(const std::optional<std::string>& password, const pf::Value& route);
    // The entry dialog for the speaker's password or code, not yet run.
    pf::Ref<GXTextEntryDialog> passwordDialogForSpeaker(const pf::Value& route) const;

private:
    ~KRXMelviraManager() override;

    void initializeStateMachine();
    void observe();
    void updatePortDiscoveryStatus();
    void updatePickableRoutes();
    void setPickableRoutes(pf::Value routes);
    bool isRouteToMe(const pf::Value& route) const;
    std::optional<std::string> selectedSpeakerUID() const;
    void setSelectedSpeakerUID(const std::optional<std::string>& uid);
    pf::Value selectedSpeakerInfo() const;
    void selectRouteWithUID(const std::optional<std::string>& uid);
    // Null on success, else the error's domain.
    std::optional<std::string> selectRoute(const pf::Value& route, std::optional<std::string> password, bool showDialog,
                                           bool isTransient);
    std::string cleanUpSpeakerState(const std::optional<std::string>& error);
    std::string olventAuthFailed(const pf::Value& port);
    void postSpeakerWasSelectedNotificationForSpeaker(const pf::Value& route);
    void postAfterHandler(const char* event, pf::Value userInfo);
    void routeSearchTimedOut();
    void updateSpeakerSelectionAfterSleep();
    // Connecting: the give-up timer runs while the machine waits in a connecting state.
    void stateChangedNotification(pf::Notification* notification);
    void connectTimedOut();
    void watchForDialogToGo();

    void activeRouteChanged(pf::Notification* notification);
    void portStatusDidChange(pf::Notification* notification);
    void pickableRoutesChanged(pf::Notification* notification);
    void deviceWillSleep(pf::Notification* notification);
    void deviceWillWake(pf::Notification* notification);
    void displayModeChanged(pf::Notification* notification);
    void contextMenuVisible(pf::Notification* notification);
    void contextMenuDismissed(pf::Notification* notification);

    const pf::Ref<pf::AudioRouteController> _routes;
    pf::Ref<GXStateMachine> _stateMachine;
    pf::Value _pickableRoutes;
    mutable std::optional<std::vector<pf::Value>> _pickableSpeakers;
    mutable pf::Value _cachedDefaultRoute;
    bool _discoveryActiveForVisibleList = false;
    bool _discoveryActiveForConnecting = false;
    bool _observingPickableRoutes = false;
    bool _destinationIsVimmera = false;
    KRXMelviraVolumeSlider* _onScreenVolumeSlider = nullptr;
    pf::Ref<pf::Timer> _pendingRouteTimer;
    std::string _pendingRouteUID;
    bool _alternateSpeakersEnabled = false;
    bool _shouldReconnectOnRouteChange = false;
    bool _preparingToSleep = false;
    pf::Ref<pf::Timer> _speakerSleepTimer;
    pf::Ref<pf::Timer> _disableRouteTimer;
    pf::Value _previousRoute;
    // A failure that came while a dialog was up, handled once the dialog goes.
    pf::Value _pendingAuthFailure;
    pf::Ref<pf::Timer> _dialogWatchTimer;
    pf::Ref<pf::Timer> _connectTimer;
    std::vector<pf::Ref<pf::Object>> _tokens;
};
