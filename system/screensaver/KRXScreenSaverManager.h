#pragma once

#include "radio/service/KRXScreenSaverStateInterface.h"
#include "ui/core/foundation/GXSingleton.h"

#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GXControl;
class GXWindow;
class KRXScreenSaverPluginProtocol;
class KRXScreenSaverPrefetchTask;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Decides when the screen saver starts and stops. After the idle interval it shows the saver in a
// window of its own with a fade through black (half a second each way):
//
//   0 ─show─▶ 0 (window up, fading to black) ─fade ends─▶ 1 (saver shown)
//   1 ─dismiss─▶ 2 (fading to black) ─fade ends, saver removed─▶ 3 ─fade ends─▶ 0 (no window)
//
// A dismissal during the fade-in (state 0 with the window up) goes to 2 as well. The idle deadline
// is counted on the clock's uptime, so setting the wall clock neither brings the saver nor holds
// it back. Main thread only.
class KRXScreenSaverManager final : public GXSingleton<KRXScreenSaverManager>, public KRXScreenSaverStateInterface {
public:
    explicit KRXScreenSaverManager(SingletonKey);

    // The first call arms the idle timer; later calls do nothing.
    void enable();
    // Starts a saver now, unless one is already up.
    void showScreenSaver();
    bool isScreenSaverShowing() const override { return static_cast<bool>(_window); }

    // Whether the stored photo source must be copied to the box before the saver can show it.
    bool screenSaverRequiresPrefetch() const;
    // Whether the prefetch task is loading images.
    bool screenSaverPrefetchActive() const;
    KRXScreenSaverPrefetchTask* prefetchTask() const { return _prefetchTask.get(); }

    // The metadata file of the prefetched photos ("screenSaverMetadataPath.plist" in the cache
    // folder) and its contents: image id -> {"faces", "dateTaken"}; null when there is none.
    static std::string screenSaverMetadataCachePath();
    static pf::Value screenSaverMetadata();
    static std::string _screenSaverFacesCachePath();

    // Prefetch scheduling: a repeating task while nothing changes, a one-time task when the
    // source changes or its server comes back; one task at a time.
    void _startRepeatingPrefetchTask();
    void _startOneTimePrefetchTask(const pf::Value& userInfo);
    void _stopPrefetchTask();

    bool postTopMenuEventOnDismiss() const { return _postTopMenuEventOnDismiss; }
    void setPostTopMenuEventOnDismiss(bool post) { _postTopMenuEventOnDismiss = post; }

    // Removes the three built-in theme keys, sorts the rest case-insensitively, then puts the
    // random theme first and the two built-in slideshow themes last.
    static void sortThemeTitleKeysIn(std::vector<std::string>& keys);

    // The end of a fade of the black layer.
    void _fadeFinished();
    // Every animation of the black layer reports here when it stops.
    void blackoutAnimationDidStop();

    const std::vector<uint32_t>& olventCRDMotionPattern() const { return _olventCRDMotionPattern; }
    void setOlventCRDMotionPattern(std::vector<uint32_t> pattern) { _olventCRDMotionPattern = std::move(pattern); }
    size_t olventCRDModePositionIndex() const { return _olventCRDModePositionIndex; }
    void setOlventCRDModePositionIndex(size_t index) { _olventCRDModePositionIndex = index; }

    int state() const { return _state; }
    GXWindow* window() const { return _window.get(); }
    bool isTimerArmed() const { return static_cast<bool>(_timer); }
    double interval() const { return _interval; }

    // Tests only: back to the state at creation, no window, not enabled.
    void _resetForTesting();

private:
    ~KRXScreenSaverManager() override;

    void _setTimerInterval();
    void _createTimer();
    void _stopTimer();
    void scheduleIdleTimer(double seconds);
    void idleTimerFired();
    void _updateActivity();
    void _holdOffScreenSaver(pf::Notification* notification);
    void _screenSaverTimeoutChanged();
    void _rearm();
    void _screenSaverActivated();
    void _screenSaverDismissed(pf::Notification* notification);
    void _screenSaverTimerFired();
    void _dismissScreenSaver();
    pf::IRef<KRXScreenSaverPluginProtocol> _screenSaverPlugInControl();
    void _screenSaverArchiveChanged(pf::Notification* notification);
    void _dataServerStatusChanged(pf::Notification* notification);
    void _storeAccountChanged(pf::Notification* notification);
    void _showOlventCRDMode();
    void _olventCRDModeTimerFired();
    void _postOlventCRDModeHUD();
    void _hideOlventCRDModeTimer();
    void _hideOlventCRDMode();
    GXControl* blackout() const;
    void fadeBlackoutTo(double alpha);
    void observe(const char* name, std::function<void(pf::Notification*)> handler);

    pf::Ref<pf::Timer> _timer;
    // When the idle timer is due, in uptime seconds, as its monotonic timer is; one that fires
    // before it is set again for the rest.
    double _fireUptime = 0;
    double _interval = 0;
    bool _showOlventCRDInsteadOfSaver = false;
    pf::Ref<GXWindow> _window;
    int _state = 0;
    // Fades of the black layer started and not yet reported stopped.
    int _fadesRunning = 0;
    bool _enabled = false;
    bool _screenSaverPosted = false;
    bool _handlingTimeoutChangeNotification = false;
    bool _screenSaverAutoFired = false;
    bool _postTopMenuEventOnDismiss = false;
    std::vector<pf::Ref<pf::Object>> _observers;
    pf::Ref<KRXScreenSaverPrefetchTask> _prefetchTask;
    pf::Ref<pf::Object> _prefetchCompleteObserver;
    pf::Ref<pf::Timer> _olventCRDModeTimer;
    std::vector<uint32_t> _olventCRDMotionPattern;
    size_t _olventCRDModePositionIndex = 0;
};
