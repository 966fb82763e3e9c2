#pragma once

#include "ui/core/foundation/GXSingleton.h"

namespace pf {
class Timer;
}  // namespace pf

inline constexpr const char* GXStopBackgroundProcessing = "GXStopBackgroundProcessing";
inline constexpr const char* GXResumeBackgroundProcessing = "GXResumeBackgroundProcessing";
inline constexpr const char* GXStopHeavyBackgroundProcessing = "GXStopHeavyBackgroundProcessing";
inline constexpr const char* GXResumeHeavyBackgroundProcessing = "GXResumeHeavyBackgroundProcessing";
inline constexpr const char* GXUserActionNotification = "GXUserActionNotification";
inline constexpr const char* GXSignificantTimeChangedNotification = "GXSignificantTimeChangedNotification";

// Keeps background work out of the user's way. Per kind (ordinary, heavy):
//
//   free ──hold-off──▶ held off ──timer fires──▶ free
//                      │    ▲                    (heavy stays held off while downloads run)
//                      └────┘ further hold-off: deadline moved, nothing posted
//
// Hold-offs last 30 s (ordinary) and 120 s (heavy) after the last request; a user action holds
// off heavy work only. Intervals run on the monotonic clock: setting the box's wall clock from
// the network must neither end nor stretch a hold-off.
class GXBackgroundTaskManager final : public GXSingleton<GXBackgroundTaskManager> {
public:
    static constexpr double kHoldOffInterval = 30.0;
    static constexpr double kHeavyHoldOffInterval = 120.0;
    static constexpr int kOrdinaryTaskKind = 0;
    static constexpr int kHeavyTaskKind = 1;

    explicit GXBackgroundTaskManager(SingletonKey);

    static void holdOffBackgroundTasks();
    static bool okToDoBackgroundProcessing();
    static double timeSinceLastUserAction();

    void _holdOffBackgroundTasks();
    void _holdOffHeavyBackgroundTasks();
    bool _okToDoBackgroundProcessing() const;
    double _timeSinceLastUserAction() const;
    // Ends both hold-offs at once, as if their time had run out, and dates the last user action
    // now: the manager outlives a run of the screens, and a hold-off dated on that run's clock
    // would keep the next run's background work held off for as long as it likes.
    void _endHoldOffsForTesting();

private:
    ~GXBackgroundTaskManager() override;

    void _setOKToDoBackgroundProcessing();
    void _setOKToDoHeavyBackgroundProcessing();
    void _updateActivity();
    void _timeOrTimeZoneChangeNotification();
    void _sendStopBackgroundProcessingNotification();
    void _sendResumeBackgroundProcessingNotification();
    void _sendStopHeavyBackgroundProcessingNotification();
    void _sendResumeHeavyBackgroundProcessingNotification();
    void startHeavyHoldOff();
    pf::Ref<pf::Timer> scheduleHoldOffTimer(double seconds, bool heavy);
    void holdOffTimerFired(bool heavy);

    // Monotonic seconds (the clock's uptime) of the last user action.
    double _lastUserActivity;
    pf::Ref<pf::Timer> _backgroundProcessSuppressionTimer;
    pf::Ref<pf::Timer> _heavyBackgroundProcessSuppresionTimer;
    // When each hold-off ends, in monotonic seconds, as are the timers: a timer that fires before
    // its hold-off's end is scheduled again for the rest.
    double _holdOffEnd = 0;
    double _heavyHoldOffEnd = 0;
    pf::Ref<pf::Object> _userActionObserver;
    pf::Ref<pf::Object> _timeChangeObserver;
};
