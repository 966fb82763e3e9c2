#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/services/KRXBackgroundTask.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PCSimpleTimer;

namespace pf {
class Timer;
}  // namespace pf

// A scheduled update check: run once after its delay (interval 0) or every interval, as the
// background task manager allows background work.
class KRXSWUpdateCheckTask final : public KRXBackgroundTask {
public:
    KRXSWUpdateCheckTask(double interval, double delay) : KRXBackgroundTask(1, interval, delay, false) {}
    bool perform() override;
};

// Schedules the update checks. With automatic updates off: an initial check 5 minutes after the
// clock is right, a periodic check and, after an update process ended before its download, a
// postponed re-check, all as background tasks. With them on: one wake-capable timer at a time,
// at about 2 a.m. three days ahead (a box that never sleeps) or 2 hours after going to sleep,
// which pushes the automatic-apply screen when the vendor bag allows it. Main thread.
class KRXSWUChecker final : public pf::Object {
public:
    static constexpr double kDefaultNormalCheckInterval = 518400;
    static constexpr double kDefaultPostponedCheckDelay = 86400;
    static constexpr double kDefaultSleepCheckDelay = 7200;
    static constexpr double kInitialCheckDelay = 300;
    static constexpr double kMinimumFirstDelay = 600;
    static constexpr double kVendorBagTimeout = 300;

    // Sets the scheduler's slot the engine and the shell's start-up call.
    static void installStartupService();

    static void scheduleInitialCheck();
    static void scheduleNormalPeriodicCheck();
    static void schedulePostponedRecheck();
    static void scheduleOnSleepCheck();
    static void emitConfiguration();
    static void checkTaskCompleted(KRXSWUpdateCheckTask* task);

    // Stored in "com.zelto.dorvane"; a stored value that is not a positive number counts as the
    // default. The setters remove the key for 0, store a positive number and ignore a negative one.
    static double normalPeriodicCheckInterval();
    static double postponedRecheckDelay();
    static double sleepCheckDelay();
    static void setNormalPeriodicCheckInterval(double seconds);
    static void setPostponedRecheckDelay(double seconds);
    static void setSleepCheckDelay(double seconds);

    // Tests: the scheduler's state, and a fresh one (tasks and timers dropped).
    static KRXSWUChecker& sharedForTesting() { return *_sharedInstance(); }
    static void resetForTesting();
    KRXSWUpdateCheckTask* initialCheckTask() const { return _initialCheckTask.get(); }
    KRXSWUpdateCheckTask* normalCheckTask() const { return _normalCheckTask.get(); }
    KRXSWUpdateCheckTask* postponedCheckTask() const { return _postponedCheckTask.get(); }
    PCSimpleTimer* darkWakeTimer() const { return _darkWakeTimer.get(); }
    void _timerFired(PCSimpleTimer* timer);

    KRXSWUChecker();
    ~KRXSWUChecker() override;

private:
    static KRXSWUChecker* _sharedInstance();

    void _scheduleInitialCheckTask();
    void _scheduleNormalPeriodicCheck();
    void _schedulePostponedRecheck();
    void _scheduleOnSleepCheck();
    void _emitConfiguration();
    void _checkTaskCompleted(KRXSWUpdateCheckTask* task);
    void _scheduleTimerForNextDarkWake();
    void _scheduleCheck(pf::Ref<PCSimpleTimer> timer);
    std::function<void(PCSimpleTimer* timer)> firingBlock();
    void _cancelDarkWakeTimer();
    void _reloadVendorBag();
    void _postVendorBagReloadContinueAutoApply();
    void _relatedPrefChanged();
    void stopVendorBagWait();
    std::optional<pf::Date> _lastCheckDate();
    // How long ago the last check was; none without one, or when its date lies ahead.
    std::optional<double> _secondsSinceLastCheck();

    pf::Ref<KRXSWUpdateCheckTask> registerTask(double interval, double delay);
    void cancel(pf::Ref<KRXSWUpdateCheckTask>& task);

    pf::Ref<PCSimpleTimer> _darkWakeTimer;
    pf::Ref<KRXSWUpdateCheckTask> _initialCheckTask;
    pf::Ref<KRXSWUpdateCheckTask> _normalCheckTask;
    pf::Ref<KRXSWUpdateCheckTask> _postponedCheckTask;
    pf::Ref<pf::Timer> _vendorBagTimeoutTimer;
    pf::Ref<pf::Object> _bagObserver;
    std::vector<pf::Ref<pf::Object>> _observers;
};
