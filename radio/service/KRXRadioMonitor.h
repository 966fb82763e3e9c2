#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>

class GXMediaPlayer;
class KRXRadioDataClient;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Watches radio listening from outside the radio screens, for the whole process:
// - keeps the advertising engine on while radio is in use and switches it off a while after;
// - stops radio that has stayed paused too long;
// - asks a listener who has not touched the remote for a long time whether they are still there,
//   and lets the station hold at the end of its track until they answer.
//
//   dialog down ──idle limit reached (timer, or at a cue)──▶ dialog up: asset end action 1
//        ▲                                                     │ asset played to its end:
//        └── Continue / play / Menu / Stop / next cue / ◀──────┘ will-pause posted, dismissal
//            dismissal timer / player stopped                    timer started
//
// Every interval (idle time, pause limit, hold-off, engine shutdown delay) is counted on the
// monotonic clock, so setting the box's wall clock neither brings a stop forward nor holds it
// back. Main thread.
class KRXRadioMonitor final : public pf::Object {
public:
    static constexpr double kAdmoraEngineShutdownDelay = 600.0;
    static constexpr double kScreenSaverHoldOffDuration = 15.0;
    static constexpr const char* kStillListeningDialogIdentifier = "KRXRadioStillListeningDialog";

    // The one monitor, over the radio data client and the player manager's audio player.
    static pf::Ref<KRXRadioMonitor> sharedInstance();
    // The shared monitor once start-up has made it; null before (it lives until exit).
    static pf::Ref<KRXRadioMonitor> existingInstance();
    // Lets the shell's start-up make the shared monitor.
    static void installStartupService();

    // Tests make monitors of their own; the audio player is the one whose notifications count.
    KRXRadioMonitor(pf::Ref<KRXRadioDataClient> dataClient, pf::Ref<GXMediaPlayer> audioPlayer);

    bool radioAppActive() const { return _radioAppActive; }
    void setRadioAppActive(bool active);
    // Called before every radio playback starts; `operation` names it in the log.
    void startingPlaybackOperation(const std::string& operation);

    bool isDisplayingStillListeningDialog() const { return _displayingStillListeningDialog; }
    // The wall date of the last user action or playback start, for display.
    std::optional<pf::Date> lastUserActionDate() const { return _lastUserActionDate; }
    bool isAdmoraEngineDisableScheduled() const { return _admoraEngineDisableScheduled; }
    pf::Ref<pf::Timer> playbackPausedTimer() const;
    pf::Ref<pf::Timer> stillListeningPresentationTimer() const;
    pf::Ref<pf::Timer> stillListeningDismissalTimer() const;
    pf::Ref<pf::Timer> holdOffScreenSaverTimer() const;

    // The shutdown delay in force: an internal build may set "AdEngineShutdownDelay".
    static double admoraEngineShutdownDelay();

private:
    ~KRXRadioMonitor() override;

    void _dataClientStatusChanged(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _deviceWillSleep(pf::Notification* notification);
    void _deviceWillWakeup(pf::Notification* notification);
    void _userActionOccurred(pf::Notification* notification);
    void _playerMediaCued(pf::Notification* notification);
    void _assetPlayedToEnd(pf::Notification* notification);

    void _disableAdmoraEngineWithDelay(const std::string& reason);
    void _disableAdmoraEngineImmediate(const std::string& reason);
    void _enableAdmoraEngineImmediate(const std::string& reason);
    void _cancelDelayedDisable(const char* logLine);

    void _playerStateDidChangeToState(int32_t state);
    void _playbackPausedTimerFired();
    void _stillListeningPresentationTimerFired();
    void _stillListeningDismissalTimerFired();
    void _holdOffTimerFired();

    void _holdOffScreenSaver();
    void _dismissScreenSaver();
    void _stopPlayback();
    void _resumePlayback();
    void _scheduleStillListeningPresentationTimerIfNeeded();
    void _presentStillListeningDialog();
    void _dismissStillListeningDialog();
    pf::Ref<GXMediaPlayer> player() const;
    bool _radioStationIsCurrent() const;
    void _noteUserAction();

    // A timer of the main run loop that fires `seconds` later on the monotonic clock (and every
    // `seconds` when repeating); `fired` holds the monitor weakly.
    using Fired = std::function<void(KRXRadioMonitor& monitor)>;
    pf::Ref<pf::Timer> _scheduleTimer(double seconds, bool repeats, Fired fired);
    static void invalidate(pf::Weak<pf::Timer>& timer);

    const pf::Ref<KRXRadioDataClient> _dataClient;
    const pf::Ref<GXMediaPlayer> _audioPlayer;
    bool _radioAppActive = false;
    bool _displayingStillListeningDialog = false;
    bool _admoraEngineDisableScheduled = false;
    std::optional<pf::Date> _lastUserActionDate;
    // What idle time is counted from, in monotonic seconds.
    std::optional<double> _lastUserActionUptime;
    // The run loop owns scheduled timers; these empty themselves once a timer is invalidated.
    pf::Weak<pf::Timer> _playbackPausedTimer;
    pf::Weak<pf::Timer> _stillListeningPresentationTimer;
    pf::Weak<pf::Timer> _stillListeningDismissalTimer;
    pf::Weak<pf::Timer> _holdOffScreenSaverTimer;
    pf::Weak<pf::Timer> _admoraEngineDisableTimer;
};
