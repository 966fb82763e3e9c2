/*
 * Two independent hold-offs, one for ordinary and one for heavy work, each stand for a state by
 * their timer: a stored timer means held off, null means free. The first request posts the stop
 * notification, disables that kind in the scheduler and starts the timer, while later requests
 * only move the deadline. A timer that fires after its deadline clears itself and has the resume
 * notification sent through the main thread. Heavy work is also held off by user-action
 * notifications, and its hold-off starts again while a download is running.
 */
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXDownloadManagerInterface.h"

#include <algorithm>
#include <utility>

namespace {

double uptime() { return pf::Clock::currentUptime(); }

bool downloadsInProgress() {
    auto* downloads = GXDownloadManagerInterface::shared();
    return downloads && downloads->downloadsInProgress();
}

}  // namespace

// Idle time counts from construction until the first user action arrives. The blocks capture a
// weak reference, so being registered with the notification center does not keep the manager
// alive.
GXBackgroundTaskManager::GXBackgroundTaskManager(SingletonKey) : _lastUserActivity(uptime()) {
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<GXBackgroundTaskManager> weakThis(this);
    _userActionObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXUserActionNotification, nullptr, nullptr, [weakThis](pf::Notification*) {
            if (auto manager = weakThis.strongRef()) manager->_updateActivity();
        });
    _timeChangeObserver = center->addObserverForNameObjectQueueUsingBlock(
        GXSignificantTimeChangedNotification, nullptr, nullptr, [weakThis](pf::Notification*) {
            if (auto manager = weakThis.strongRef()) manager->_timeOrTimeZoneChangeNotification();
        });
}

GXBackgroundTaskManager::~GXBackgroundTaskManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(_userActionObserver.get());
    center->removeObserver(_timeChangeObserver.get());
    if (_backgroundProcessSuppressionTimer) _backgroundProcessSuppressionTimer->invalidate();
    if (_heavyBackgroundProcessSuppresionTimer) _heavyBackgroundProcessSuppresionTimer->invalidate();
}

void GXBackgroundTaskManager::holdOffBackgroundTasks() { sharedInstance()->_holdOffBackgroundTasks(); }

bool GXBackgroundTaskManager::okToDoBackgroundProcessing() {
    return sharedInstance()->_okToDoBackgroundProcessing();
}

double GXBackgroundTaskManager::timeSinceLastUserAction() {
    return sharedInstance()->_timeSinceLastUserAction();
}

// Makes a one-shot timer; the flag tells the callback which of the two hold-offs it belongs to.
// The caller has to store the result in the matching member, because that member is also the
// held-off state.
pf::Ref<pf::Timer> GXBackgroundTaskManager::scheduleHoldOffTimer(double seconds, bool heavy) {
    pf::Weak<GXBackgroundTaskManager> weakThis(this);
    return pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis, heavy](pf::Timer*) {
        if (auto manager = weakThis.strongRef()) manager->holdOffTimerFired(heavy);
    });
}

void GXBackgroundTaskManager::holdOffTimerFired(bool heavy) {
    // The stored end decides, not the firing itself. With a hold-off begun at uptime 100 the end
    // is 130; a request at 120 moves it to 150, so a firing at 130 finds 20 seconds left and
    // schedules a timer for those.
    double left = (heavy ? _heavyHoldOffEnd : _holdOffEnd) - uptime();
    if (left > 0) {
        // Fired before the hold-off's end: wait out the rest.
        (heavy ? _heavyBackgroundProcessSuppresionTimer : _backgroundProcessSuppressionTimer) =
            scheduleHoldOffTimer(left, heavy);
        return;
    }
    if (heavy)
        _setOKToDoHeavyBackgroundProcessing();
    else
        _setOKToDoBackgroundProcessing();
}

void GXBackgroundTaskManager::_holdOffBackgroundTasks() {
    // The end is moved before the timer is touched, so a firing under the old schedule still sees
    // the new deadline.
    _holdOffEnd = uptime() + kHoldOffInterval;
    if (_backgroundProcessSuppressionTimer) {
        _backgroundProcessSuppressionTimer->setFireDate(
            pf::Clock::currentDate().dateByAddingTimeInterval(kHoldOffInterval));
    } else {
        // Reached only on the step from free to held off, so the preferences are written once per
        // hold-off and before observers are told to stop. A failed write is logged and the
        // hold-off goes ahead.
        pf::Ref<pf::Error> error;
        if (!pf::PreferenceStore::sharedInstance()->synchronizeAll(&error))
            _KRXLog(3, kKRXSystemLog, "Writing the preferences before holding off background work failed: %@", error);
        _sendStopBackgroundProcessingNotification();
        _backgroundProcessSuppressionTimer = scheduleHoldOffTimer(kHoldOffInterval, false);
    }
    // An ordinary request holds off heavy work as well, and for longer: a request at uptime 100
    // gives the ends 130 and 220.
    _holdOffHeavyBackgroundTasks();
}

void GXBackgroundTaskManager::_holdOffHeavyBackgroundTasks() {
    _heavyHoldOffEnd = uptime() + kHeavyHoldOffInterval;
    if (_heavyBackgroundProcessSuppresionTimer) {
        _heavyBackgroundProcessSuppresionTimer->setFireDate(
            pf::Clock::currentDate().dateByAddingTimeInterval(kHeavyHoldOffInterval));
        return;
    }
    startHeavyHoldOff();
}

// Also entered when a heavy hold-off has just run out during a download, which is why the end is
// set again here. In that case observers get another stop notification with no resume before it.
void GXBackgroundTaskManager::startHeavyHoldOff() {
    _heavyHoldOffEnd = uptime() + kHeavyHoldOffInterval;
    _sendStopHeavyBackgroundProcessingNotification();
    _heavyBackgroundProcessSuppresionTimer = scheduleHoldOffTimer(kHeavyHoldOffInterval, true);
}

void GXBackgroundTaskManager::_setOKToDoBackgroundProcessing() {
    // Clearing the timer makes okToDoBackgroundProcessing() true from here on; the resume
    // notification and the scheduler follow through the main thread.
    _backgroundProcessSuppressionTimer = nullptr;
    pf::Weak<GXBackgroundTaskManager> weakThis(this);
    pf::RunLoop::performOnMainThread([weakThis] {
        if (auto manager = weakThis.strongRef()) manager->_sendResumeBackgroundProcessingNotification();
    });
}

void GXBackgroundTaskManager::_setOKToDoHeavyBackgroundProcessing() {
    _heavyBackgroundProcessSuppresionTimer = nullptr;
    // Downloads are looked at only when the hold-off runs out. If one is running at uptime 220,
    // the next look comes at 340, so heavy work may resume up to 120 seconds after the last
    // download ends.
    if (downloadsInProgress()) {
        startHeavyHoldOff();
        return;
    }
    pf::Weak<GXBackgroundTaskManager> weakThis(this);
    pf::RunLoop::performOnMainThread([weakThis] {
        if (auto manager = weakThis.strongRef()) manager->_sendResumeHeavyBackgroundProcessingNotification();
    });
}

void GXBackgroundTaskManager::_endHoldOffsForTesting() {
    _lastUserActivity = uptime();
    _holdOffEnd = _heavyHoldOffEnd = 0;
    // The member is emptied before the notification goes out, so an observer that asks sees the
    // free state. A kind that was not held off gets no resume notification. Unlike the timer path,
    // this one sends directly from the calling thread.
    if (pf::Ref<pf::Timer> timer = std::exchange(_backgroundProcessSuppressionTimer, nullptr)) {
        timer->invalidate();
        _sendResumeBackgroundProcessingNotification();
    }
    if (pf::Ref<pf::Timer> timer = std::exchange(_heavyBackgroundProcessSuppresionTimer, nullptr)) {
        timer->invalidate();
        _sendResumeHeavyBackgroundProcessingNotification();
    }
}

// Tells about ordinary work only; a heavy hold-off does not change the answer.
bool GXBackgroundTaskManager::_okToDoBackgroundProcessing() const { return !_backgroundProcessSuppressionTimer; }

double GXBackgroundTaskManager::_timeSinceLastUserAction() const { return uptime() - _lastUserActivity; }

// Only the heavy hold-off is extended, so ordinary work carries on while the user is active unless
// holdOffBackgroundTasks() is called.
void GXBackgroundTaskManager::_updateActivity() {
    _lastUserActivity = uptime();
    _holdOffHeavyBackgroundTasks();
}

void GXBackgroundTaskManager::_timeOrTimeZoneChangeNotification() {
    // The hold-off timers count monotonic time, which a change of the wall date leaves alone.
    pf::BackgroundTaskScheduler::shared().updateTasksForTimeChange();
}

// Both steps are needed: the notification reaches work that watches for it, and the scheduler call
// covers tasks registered under this kind. The resume counterpart has to undo the same kind.
void GXBackgroundTaskManager::_sendStopBackgroundProcessingNotification() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXStopBackgroundProcessing, nullptr);
    pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kOrdinaryTaskKind, false);
}

void GXBackgroundTaskManager::_sendResumeBackgroundProcessingNotification() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXResumeBackgroundProcessing, nullptr);
    pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kOrdinaryTaskKind, true);
}

void GXBackgroundTaskManager::_sendStopHeavyBackgroundProcessingNotification() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXStopHeavyBackgroundProcessing, nullptr);
    pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kHeavyTaskKind, false);
}

void GXBackgroundTaskManager::_sendResumeHeavyBackgroundProcessingNotification() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXResumeHeavyBackgroundProcessing,
                                                                       nullptr);
    pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kHeavyTaskKind, true);
}
