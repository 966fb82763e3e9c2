/*
 * Watches radio playback and decides when the ad engine runs, when paused radio is stopped and
 * when the listener is asked whether they are still there. Player, data client, power and
 * user-action notifications drive it, and one-shot timers carry the delayed decisions. Starting
 * radio or entering the app enables the engine at once, while leaving or stopping disables it
 * after a delay that a new start cancels. Idle time is measured from the last user action; when it
 * reaches the limit, a dialog holds playback at the end of the current asset until it is answered
 * or times out.
 */
#include "radio/service/KRXRadioMonitor.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "radio/service/KRXRadioDataClient.h"
#include "settings/store/KRXSettingsFacade.h"
#include "radio/service/KRXRadioMonitorInterface.h"
#include "ui/controls/GXMessagePopupOptionContentControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/window/GXWindow.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
constexpr int64_t kDialogStyle = kGXDialogStyleZoom;
// These indexes must follow the order of the titles given to setButtonTitles: continue first, stop
// second.
constexpr uint32_t kContinueButtonIndex = 0;
constexpr uint32_t kStopButtonIndex = 1;
constexpr int32_t kHoldAtEndOfAsset = 1;
constexpr int32_t kPlayOnAtEndOfAsset = 0;
// A firing this close to its monotonic due time counts as on time.
constexpr double kTimerTolerance = 0.001;

double uptime() { return pf::Clock::currentUptime(); }

}  // namespace

namespace {
// A non-owning pointer to the shared monitor, null until it is made. It lets existingInstance look
// for the monitor without creating it.
std::atomic<KRXRadioMonitor*> madeMonitor{nullptr};
}  // namespace

pf::Ref<KRXRadioMonitor> KRXRadioMonitor::sharedInstance() {
    static std::once_flag once;
    // The reference lives in storage that is not torn down at exit, so the raw pointer in
    // madeMonitor stays valid once set.
    static pf::Ref<KRXRadioMonitor>& shared = pf::neverDestroyed<KRXRadioMonitor>();
    std::call_once(once, [] {
        shared = pf::make<KRXRadioMonitor>(KRXRadioDataClient::radioDataClient(),
                                           GXMediaPlayerManager::sharedInstance()->audioPlayer());
        // Stored with release after construction, so a thread that sees the pointer through the
        // acquire load also sees a finished object.
        madeMonitor.store(shared.get(), std::memory_order_release);
    });
    return shared;
}

pf::Ref<KRXRadioMonitor> KRXRadioMonitor::existingInstance() {
    // Answers a null reference before the first sharedInstance() call, so callers have to check
    // it.
    return pf::Ref<KRXRadioMonitor>(madeMonitor.load(std::memory_order_acquire));
}

void KRXRadioMonitor::installStartupService() {
    struct Service final : KRXRadioMonitorInterface {
        // Making the monitor is the whole start: its constructor registers the observers, and the
        // shared reference keeps it alive, so the result can be dropped.
        void start() override { (void)KRXRadioMonitor::sharedInstance(); }
    };
    static Service service;
    KRXRadioMonitorInterface::setShared(&service);
}

// `dataClient` must not be null, as it is used without a check throughout. A missing audio player
// is allowed, and its three observers are then left out.
KRXRadioMonitor::KRXRadioMonitor(pf::Ref<KRXRadioDataClient> dataClient, pf::Ref<GXMediaPlayer> audioPlayer)
    : _dataClient(std::move(dataClient)), _audioPlayer(std::move(audioPlayer)) {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_audioPlayer) {
        center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_playerStateChanged, GXMPStateChanged,
                                              _audioPlayer.get());
        center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_playerMediaCued, GXMediaPlayerMediaCued,
                                              _audioPlayer.get());
        center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_assetPlayedToEnd,
                                              GXMediaPlayerPlaylistAssetPlayedToEndTime, _audioPlayer.get());
    }
    center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_dataClientStatusChanged,
                                          kKRXDataClientStatusDidChangeNotification, _dataClient.get());
    // Power and user-action notifications are taken from any sender, hence the null object.
    center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_deviceWillSleep,
                                          kKRXPowerManagerDeviceWillSleepNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_deviceWillWakeup,
                                          kKRXPowerManagerDeviceWillWakeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioMonitor::_userActionOccurred, GXUserActionNotification,
                                          nullptr);
}

KRXRadioMonitor::~KRXRadioMonitor() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    for (pf::Weak<pf::Timer>* timer : {&_playbackPausedTimer, &_stillListeningPresentationTimer,
                                       &_stillListeningDismissalTimer, &_holdOffScreenSaverTimer,
                                       &_admoraEngineDisableTimer})
        invalidate(*timer);
    // Dismisses the dialog directly, without the player changes that _dismissStillListeningDialog
    // would make.
    if (_displayingStillListeningDialog) GXDialog::dismissDialogWithIdentifier(kStillListeningDialogIdentifier);
}

pf::Ref<pf::Timer> KRXRadioMonitor::playbackPausedTimer() const { return _playbackPausedTimer.strongRef(); }
pf::Ref<pf::Timer> KRXRadioMonitor::stillListeningPresentationTimer() const {
    return _stillListeningPresentationTimer.strongRef();
}
pf::Ref<pf::Timer> KRXRadioMonitor::stillListeningDismissalTimer() const {
    return _stillListeningDismissalTimer.strongRef();
}
pf::Ref<pf::Timer> KRXRadioMonitor::holdOffScreenSaverTimer() const { return _holdOffScreenSaverTimer.strongRef(); }

double KRXRadioMonitor::admoraEngineShutdownDelay() {
    // Outside internal builds the preference is not read, so a stored value has no effect there.
    if (!KRXSettingsFacade::sharedInstance()->runningAnInternalBuild()) return kAdmoraEngineShutdownDelay;
    return sharedDorvanePreferences()->doubleForKeyDefaultValue("AdEngineShutdownDelay", kAdmoraEngineShutdownDelay);
}

// ---- Timers ---------------------------------------------------------------------------------

pf::Ref<pf::Timer> KRXRadioMonitor::_scheduleTimer(double seconds, bool repeats, Fired fired) {
    // Counted on the monotonic clock. Underneath, every timer repeats so that a firing that comes
    // before its due uptime can move itself to the rest of its time; a one-shot timer ends itself
    // when it is really due.
    auto due = std::make_shared<double>(uptime() + seconds);
    // Weak, so a running timer does not keep the monitor alive. If the monitor is gone, the firing
    // does nothing.
    pf::Weak<KRXRadioMonitor> weakThis(this);
    return pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        seconds, true, [weakThis, due, seconds, repeats, fired = std::move(fired)](pf::Timer* timer) {
            // For a 300-second timer that fires after 299.5 seconds, 0.5 is left: the fire date
            // moves half a second ahead and `fired` is not called yet.
            double left = *due - uptime();
            if (left > kTimerTolerance) {
                timer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(left));
                return;
            }
            // The next due time counts from now, not from the missed one. With a 10-second period,
            // a firing at 12 makes the next one due at 22, so a late timer does not fire in a
            // burst to catch up.
            if (repeats)
                *due = uptime() + seconds;
            else
                timer->invalidate();
            // Runs after the timer has been ended or re-armed, so the callback is free to clear
            // its field or schedule a successor.
            if (pf::Ref<KRXRadioMonitor> monitor = weakThis.strongRef()) fired(*monitor);
        });
}

// Can be called on an empty or finished timer: clearing the field is then all that happens.
void KRXRadioMonitor::invalidate(pf::Weak<pf::Timer>& timer) {
    if (pf::Ref<pf::Timer> strong = timer.strongRef()) strong->invalidate();
    timer.clear();
}

// ---- The advertising engine -------------------------------------------------------------------

void KRXRadioMonitor::_cancelDelayedDisable(const char* logLine) {
    // The flag tells whether a disable is pending. Without one there is nothing to cancel and
    // nothing is logged.
    if (!_admoraEngineDisableScheduled) return;
    _KRXLog(5, kLog, logLine);
    invalidate(_admoraEngineDisableTimer);
    _admoraEngineDisableScheduled = false;
}

void KRXRadioMonitor::_enableAdmoraEngineImmediate(const std::string& reason) {
    // Has to come before the check for an engine already on. Otherwise a disable scheduled earlier
    // would still fire and switch the engine off during the new use.
    _cancelDelayedDisable("[AdmoraEngine] Cancelling disable selector on request to enable");
    if (_dataClient->admoraEngineEnabled()) {
        _KRXLog(5, kLog, "[AdmoraEngine] Ignoring enabling Admora engine on [%@]", reason);
        return;
    }
    _KRXLog(5, kLog, "[AdmoraEngine] Enabling Admora engine on [%@]", reason);
    _dataClient->setAdmoraEngineEnabled(true);
}

void KRXRadioMonitor::_disableAdmoraEngineImmediate(const std::string& reason) {
    // The pending disable is dropped even if the engine is already off, so that it cannot hit an
    // engine enabled later.
    _cancelDelayedDisable("[AdmoraEngine] Cancelling disable selector on request to disable immediate");
    if (!_dataClient->admoraEngineEnabled()) {
        _KRXLog(5, kLog, "[AdmoraEngine] Ignoring disabling Admora engine on [%@]", reason);
        return;
    }
    _KRXLog(5, kLog, "[AdmoraEngine] Disabling Admora engine on [%@]", reason);
    _dataClient->setAdmoraEngineEnabled(false);
}

void KRXRadioMonitor::_disableAdmoraEngineWithDelay(const std::string& reason) {
    // A new delay replaces the one pending.
    invalidate(_admoraEngineDisableTimer);
    _admoraEngineDisableScheduled = true;
    _KRXLog(5, kLog, "[AdmoraEngine] Scheduling disable on [%@]", reason);
    // The timer field and the flag are reset before the engine is disabled, so the immediate
    // disable finds nothing pending and logs no cancellation.
    _admoraEngineDisableTimer = _scheduleTimer(admoraEngineShutdownDelay(), false, [reason](KRXRadioMonitor& monitor) {
        monitor._admoraEngineDisableTimer.clear();
        monitor._admoraEngineDisableScheduled = false;
        monitor._disableAdmoraEngineImmediate(reason);
    });
}

void KRXRadioMonitor::setRadioAppActive(bool active) {
    // Repeated calls with the same value are ignored, so they neither restart the shutdown delay
    // nor enable the engine again.
    if (active == _radioAppActive) return;
    _radioAppActive = active;
    if (active) {
        _KRXLog(5, kLog, "[AdmoraEngine] Radio app entered");
        _enableAdmoraEngineImmediate("Radio app entered");
        return;
    }
    _KRXLog(5, kLog, "[AdmoraEngine] Radio app exited");
    // While a station is current the engine stays on after the app is left; _playerStateChanged
    // schedules the disable when playback stops or turns to other content.
    if (!_dataClient->currentPlayingStation()) _disableAdmoraEngineWithDelay("Radio app exit");
}

void KRXRadioMonitor::startingPlaybackOperation(const std::string& operation) {
    _enableAdmoraEngineImmediate(operation);
    // Starting playback counts as a user action, so the idle time starts again from here.
    _noteUserAction();
}

void KRXRadioMonitor::_dataClientStatusChanged(pf::Notification*) {
    if (_dataClient->status() != kKRXDataClientStatusConnected) return;
    // Each connection runs the engine for one shutdown delay at least.
    _enableAdmoraEngineImmediate("Event Connect");
    // Must follow the enable, which cancels any pending disable; in the opposite order the new
    // delay would be cancelled at once.
    if (!_radioAppActive) _disableAdmoraEngineWithDelay("Event Connect");
}

// Sleep does not wait for the delay: a pending disable is cancelled and the engine goes off now.
void KRXRadioMonitor::_deviceWillSleep(pf::Notification*) { _disableAdmoraEngineImmediate("Device sleep"); }

void KRXRadioMonitor::_deviceWillWakeup(pf::Notification*) {
    if (_radioAppActive || _dataClient->currentPlayingStation()) _enableAdmoraEngineImmediate("Device wakeup");
}

void KRXRadioMonitor::_playerStateChanged(pf::Notification*) {
    // Keeps the monitor alive to the end of the method, even if something called from here
    // releases the last outside reference.
    pf::Ref<KRXRadioMonitor> protectedThis(this);
    pf::Ref<GXMediaPlayer> active = player();
    // The state is read from the active player, not from the notification, and having no active
    // player counts as stopped.
    int32_t state = active ? active->playerState() : kGXMediaPlayerStateStopped;
    // Comes before the early return below, so the pause limit and the dialog work the same while
    // the radio app is open.
    _playerStateDidChangeToState(state);
    if (_radioAppActive) return;
    bool engineOn = _dataClient->admoraEngineEnabled();
    if (state == kGXMediaPlayerStateStopped) {
        // A disable already pending is left to run; a second stop event does not push it back.
        if (!_admoraEngineDisableScheduled && engineOn) _disableAdmoraEngineWithDelay("Player stop event");
    } else if (state == kGXMediaPlayerStatePlaying) {
        if (_radioStationIsCurrent()) {
            // Called even for a running engine when a disable is pending, because enabling is what
            // cancels that disable.
            if (_admoraEngineDisableScheduled || !engineOn) _enableAdmoraEngineImmediate("Player started playing Radio");
        } else if (!_admoraEngineDisableScheduled && engineOn) {
            _disableAdmoraEngineWithDelay("Player started playing other content");
        }
    }
}

// ---- Paused and idle playback ----------------------------------------------------------------

void KRXRadioMonitor::_playerStateDidChangeToState(int32_t state) {
    switch (state) {
    case kGXMediaPlayerStateStopped:
        // With playback stopped, neither the pause limit nor the question has a purpose, so both
        // timers end and an open dialog closes.
        invalidate(_playbackPausedTimer);
        invalidate(_stillListeningPresentationTimer);
        _dismissStillListeningDialog();
        break;
    case kGXMediaPlayerStatePaused: {
        // A repeated pause event starts the limit afresh instead of leaving two timers running.
        invalidate(_playbackPausedTimer);
        double limit = _dataClient->playerPausedStopTime();
        // A limit of 0 or less lets paused radio stay paused, and content other than radio is not
        // limited at all.
        if (limit > 0 && _radioStationIsCurrent())
            _playbackPausedTimer = _scheduleTimer(limit, false, [](KRXRadioMonitor& monitor) { monitor._playbackPausedTimerFired(); });
        break;
    }
    case kGXMediaPlayerStatePlaying: invalidate(_playbackPausedTimer); break;
    default: break;
    }
}

void KRXRadioMonitor::_playbackPausedTimerFired() {
    _playbackPausedTimer.clear();
    _stopPlayback();
}

void KRXRadioMonitor::_stopPlayback() {
    pf::Ref<KRXRadioMonitor> protectedThis(this);
    // Posted before the player is stopped, so observers hear the reason ahead of the state change
    // it causes.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        KRXRadioPlaybackWillStopDueToInactivityNotification, nullptr);
    if (pf::Ref<GXMediaPlayer> active = player()) active->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

void KRXRadioMonitor::_resumePlayback() {
    if (pf::Ref<GXMediaPlayer> active = player()) active->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void KRXRadioMonitor::_noteUserAction() {
    // The date and the uptime are taken together; the idle sums use the uptime, which changes to
    // the wall clock do not affect.
    _lastUserActionDate = pf::Clock::currentDate();
    _lastUserActionUptime = uptime();
}

void KRXRadioMonitor::_userActionOccurred(pf::Notification*) {
    _noteUserAction();
    // The pending question was computed from the older action and would come too early.
    invalidate(_stillListeningPresentationTimer);
    // A song station asks again at its next cue; a stream has no cues to wait for.
    pf::Ref<KRXDataCollection> station = _dataClient->currentPlayingStation();
    if (station && station->valueForProperty(kKRXDataPropertyIsStreaming).boolValue())
        _scheduleStillListeningPresentationTimerIfNeeded();
}

void KRXRadioMonitor::_playerMediaCued(pf::Notification*) {
    pf::Ref<KRXRadioMonitor> protectedThis(this);
    // Dismissed first, because scheduling gives up while the dialog is marked as displayed.
    _dismissStillListeningDialog();
    _scheduleStillListeningPresentationTimerIfNeeded();
}

void KRXRadioMonitor::_scheduleStillListeningPresentationTimerIfNeeded() {
    invalidate(_stillListeningPresentationTimer);
    pf::Ref<KRXDataCollection> station = _dataClient->currentPlayingStation();
    if (_displayingStillListeningDialog || !station) return;
    // Until an action has been noted, idle time counts as 0 and the full limit remains.
    double idle = _lastUserActionUptime ? uptime() - *_lastUserActionUptime : 0;
    double limit = _dataClient->playerIdlePlayingStopTime();
    if (limit <= idle) {
        // A limit of 0 or less turns the question off.
        if (limit > 0) _presentStillListeningDialog();
        return;
    }
    // With a limit of 3600 and 3500 idle, 100 seconds remain. A song with 240 left gets a timer
    // for 100 seconds. One with 60 left gets none; at the next cue idle is about 3560, and the sum
    // is done again with 40 remaining.
    double remaining = limit - idle;
    if (!station->valueForProperty(kKRXDataPropertyIsStreaming).boolValue()) {
        // A track that ends first lets its successor's cue decide.
        pf::Ref<GXMediaPlayer> active = player();
        // Without a player nothing is left of the track, so no timer is set and the next cue
        // decides.
        double left = active ? active->duration() - active->elapsedTime() : 0;
        if (remaining > left) return;
    }
    _stillListeningPresentationTimer =
        _scheduleTimer(remaining, false, [](KRXRadioMonitor& monitor) { monitor._stillListeningPresentationTimerFired(); });
}

void KRXRadioMonitor::_stillListeningPresentationTimerFired() {
    // The one-shot timer has already ended itself, so dropping the reference is enough.
    _stillListeningPresentationTimer.clear();
    _presentStillListeningDialog();
}

// ---- The still-listening dialog --------------------------------------------------------------

void KRXRadioMonitor::_presentStillListeningDialog() {
    if (_displayingStillListeningDialog) return;
    // Set before anything else happens, so a second request arriving during the setup returns
    // early.
    _displayingStillListeningDialog = true;
    _dismissScreenSaver();
    // The current asset may finish, but playback then holds there instead of moving on while the
    // question is open. Dismissing the dialog restores the normal end action.
    if (pf::Ref<GXMediaPlayer> active = player()) active->setMediaAssetEndAction(kHoldAtEndOfAsset);

    // The dialog's handlers hold the monitor weakly, so an open dialog does not keep it alive.
    pf::Weak<KRXRadioMonitor> weakThis(this);
    auto content = GXMessagePopupOptionContentControl::control();
    content->setTitle(localizedStoreString("RadioStillListeningDialogTitle"));
    content->setButtonTitles({localizedStoreString("RadioStillListeningDialogContinue"),
                              localizedStoreString("RadioStillListeningDialogStop")});
    content->setActionHandler([weakThis](GXMessagePopupOptionContentControl&, uint32_t index) {
        pf::Ref<KRXRadioMonitor> monitor = weakThis.strongRef();
        if (!monitor) return;
        if (index == kContinueButtonIndex) {
            // Dismissing comes first because it switches the end action back to playing on; the
            // player then resumes with its normal behaviour.
            monitor->_dismissStillListeningDialog();
            monitor->_resumePlayback();
        } else if (index == kStopButtonIndex) {
            monitor->_dismissStillListeningDialog();
            monitor->_stopPlayback();
        }
    });
    auto popup = pf::make<GXPopupDialogControl>(kStillListeningDialogIdentifier);
    popup->setContentView(content);
    popup->setEventHandlerBlock([weakThis](GXEvent& event) {
        pf::Ref<KRXRadioMonitor> monitor = weakThis.strongRef();
        if (!monitor) return false;
        switch (event.remoteAction()) {
        case kGXRemotePlayPauseButton:
            // Play/Pause does the same as the Continue button.
            monitor->_dismissStillListeningDialog();
            monitor->_resumePlayback();
            return true;
        // Menu just closes the dialog: the end action goes back to normal, but the player is
        // neither resumed nor stopped here.
        case kGXRemoteMenuButton: monitor->_dismissStillListeningDialog(); return true;
        default: return false;
        }
    });
    popup->setAutoDismissHandler([weakThis] {
        // Keeps the displayed flag, the end action and the dismissal timer in step when the dialog
        // closes by itself.
        if (pf::Ref<KRXRadioMonitor> monitor = weakThis.strongRef()) monitor->_dismissStillListeningDialog();
        return true;
    });
    GXDialog::postDialogWithControlIdentifierStyleOpaque(popup, kStillListeningDialogIdentifier, kDialogStyle, false);
}

void KRXRadioMonitor::_assetPlayedToEnd(pf::Notification*) {
    // The end of an asset matters only while the question is open; otherwise the player simply
    // goes on.
    if (!_displayingStillListeningDialog) return;
    pf::Ref<KRXRadioMonitor> protectedThis(this);
    _dismissScreenSaver();
    // The answer time counts from the end of the asset, not from when the dialog appeared, and
    // starts again if another end is reported.
    invalidate(_stillListeningDismissalTimer);
    _stillListeningDismissalTimer = _scheduleTimer(_dataClient->dismissDialogTime(), false,
                                                   [](KRXRadioMonitor& monitor) { monitor._stillListeningDismissalTimerFired(); });
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        KRXRadioPlaybackWillPauseDueToInactivityNotification, nullptr);
}

void KRXRadioMonitor::_stillListeningDismissalTimerFired() {
    _stillListeningDismissalTimer.clear();
    // Running out of time closes the dialog without resuming or stopping the player from here.
    _dismissStillListeningDialog();
}

void KRXRadioMonitor::_dismissStillListeningDialog() {
    if (!_displayingStillListeningDialog) return;
    if (pf::Ref<GXMediaPlayer> active = player()) active->setMediaAssetEndAction(kPlayOnAtEndOfAsset);
    // Otherwise a timer left over from this dialog could close a later one too early.
    invalidate(_stillListeningDismissalTimer);
    // Marked first: dismissing may ask the dialog's own handlers to dismiss again.
    _displayingStillListeningDialog = false;
    GXDialog::dismissDialogWithIdentifier(kStillListeningDialogIdentifier);
}

// ---- The screen saver ------------------------------------------------------------------------

void KRXRadioMonitor::_dismissScreenSaver() {
    // If the screen saver may run over music, dismissing it once is enough, and it may come back
    // while the dialog is open.
    if (KRXSettingsFacade::sharedInstance()->screenSaverAllowedOverMusic()) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, this);
        return;
    }
    if (GXWindow* window = GXMediaPlayerManager::sharedInstance()->presentationWindow()) window->setLevel(0);
    // The repeating timer first fires after a full period, so the first hold-off is posted here to
    // cover that time.
    _holdOffScreenSaver();
    invalidate(_holdOffScreenSaverTimer);
    _holdOffScreenSaverTimer = _scheduleTimer(kScreenSaverHoldOffDuration, true, [](KRXRadioMonitor& monitor) { monitor._holdOffTimerFired(); });
}

void KRXRadioMonitor::_holdOffScreenSaver() {
    // The duration sent equals the timer's period, so each firing asks for the next stretch as the
    // previous one runs out.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXScreenSaverHoldOff, this, pf::Value::dictionary({{KRXScreenSaverHoldOffDuration, kScreenSaverHoldOffDuration}}));
}

void KRXRadioMonitor::_holdOffTimerFired() {
    // Closing the dialog does not end this timer. It ends at its next firing, so the last hold-off
    // can outlast the dialog by up to one period.
    if (_displayingStillListeningDialog) {
        _holdOffScreenSaver();
        return;
    }
    invalidate(_holdOffScreenSaverTimer);
}

// ---- Helpers ---------------------------------------------------------------------------------

pf::Ref<GXMediaPlayer> KRXRadioMonitor::player() const { return GXMediaPlayerManager::sharedInstance()->activePlayer(); }

// A station counts as current for as long as the data client reports one, whatever the player's
// state.
bool KRXRadioMonitor::_radioStationIsCurrent() const { return _dataClient->currentPlayingStation() != nullptr; }
