#include "system/softwareupdate/KRXSWUChecker.h"

#include "merchants/GXMerchant.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/services/PCSimpleTimer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUAutoApplyController.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <ctime>
#include <random>

namespace {

constexpr const char* kNormalCheckIntervalKey = "KRXSWUNormalCheckInterval";
constexpr const char* kPostponedCheckDelayKey = "KRXSWUPostponedCheckDelay";
constexpr const char* kSleepCheckDelayKey = "KRXSWUSleepCheckDelay";
constexpr const char* kLastCheckDateKey = "SWU.LastUpdateCheckDate";
constexpr const char* kForceAllowAutoUpdateKey = "SWU_forceAllowAutoUpdate";
constexpr const char* kAllowAutoApplyKey = "swu-allow-autoapply";
constexpr const char* kTimerServiceIdentifier = "Vimmera.SWU.CheckTimer";

pf::Ref<KRXPreferences> dorvane() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }
KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }
bool autoApply() { return facade().automaticallyApplySoftwareUpdates(); }

// A stored interval that is not a positive number counts as the default.
double storedInterval(const char* key, double fallback) {
    pf::Value value = dorvane()->objectForKey(key);
    double seconds = value.isNumber() ? value.doubleValue() : 0;
    return seconds > 0 ? seconds : fallback;
}

void storeInterval(const char* key, double seconds) {
    if (seconds < 0) return;
    if (seconds == 0)
        dorvane()->setObjectForKey(pf::Value(), key);
    else
        dorvane()->setDoubleForKey(seconds, key);
}

uint32_t random32() {
    static std::mt19937 generator{std::random_device{}()};
    return uint32_t(generator());
}

std::string describe(const pf::Object* object) { return object ? object->description() : "(null)"; }

pf::Ref<KRXSWUChecker>& sharedSlot() {
    static pf::Ref<KRXSWUChecker>& shared = pf::neverDestroyed<KRXSWUChecker>();
    return shared;
}

// The scheduler as the engine and the shell's start-up see it.
class StartupService final : public KRXSWUCheckerInterface {
public:
    void schedulePostponedRecheck() override { KRXSWUChecker::schedulePostponedRecheck(); }
    void scheduleInitialCheck() override { KRXSWUChecker::scheduleInitialCheck(); }
    void scheduleNormalPeriodicCheck() override { KRXSWUChecker::scheduleNormalPeriodicCheck(); }
    void emitConfiguration() override { KRXSWUChecker::emitConfiguration(); }
    void scheduleOnSleepCheck() override { KRXSWUChecker::scheduleOnSleepCheck(); }
};

}  // namespace

bool KRXSWUpdateCheckTask::perform() {
    KRXSWULog(false, "update check started: task %p", static_cast<const void*>(this));
    KRXSWUpdateDirector::sharedInstance()->startBackgroundUpdateCheck();
    KRXSWUChecker::checkTaskCompleted(this);
    return true;
}

// MARK: Making

void KRXSWUChecker::installStartupService() {
    static auto* service = new StartupService;  // lives until exit, as the slot does not own it
    KRXSWUCheckerInterface::setShared(service);
}

KRXSWUChecker* KRXSWUChecker::_sharedInstance() {
    if (!sharedSlot()) sharedSlot() = pf::make<KRXSWUChecker>();  // lives until exit
    return sharedSlot().get();
}

void KRXSWUChecker::resetForTesting() {
    if (KRXSWUChecker* checker = sharedSlot().get()) {
        checker->cancel(checker->_initialCheckTask);
        checker->cancel(checker->_normalCheckTask);
        checker->cancel(checker->_postponedCheckTask);
        checker->_cancelDarkWakeTimer();
        checker->stopVendorBagWait();
        sharedSlot() = nullptr;
    }
}

KRXSWUChecker::KRXSWUChecker() {
    for (const char* name : {KRXSettingsFacadeAutomaticallyApplySoftwareUpdatesChanged, KRXSettingsFacadeSleepTimeoutChanged})
        _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this](pf::Notification*) { _relatedPrefChanged(); }));
}

KRXSWUChecker::~KRXSWUChecker() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    if (_bagObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_bagObserver.get());
}

// MARK: The class's face

void KRXSWUChecker::scheduleInitialCheck() { _sharedInstance()->_scheduleInitialCheckTask(); }
void KRXSWUChecker::scheduleNormalPeriodicCheck() { _sharedInstance()->_scheduleNormalPeriodicCheck(); }
void KRXSWUChecker::schedulePostponedRecheck() { _sharedInstance()->_schedulePostponedRecheck(); }
void KRXSWUChecker::scheduleOnSleepCheck() { _sharedInstance()->_scheduleOnSleepCheck(); }
void KRXSWUChecker::emitConfiguration() { _sharedInstance()->_emitConfiguration(); }
void KRXSWUChecker::checkTaskCompleted(KRXSWUpdateCheckTask* task) { _sharedInstance()->_checkTaskCompleted(task); }

double KRXSWUChecker::normalPeriodicCheckInterval() {
    return storedInterval(kNormalCheckIntervalKey, kDefaultNormalCheckInterval);
}
double KRXSWUChecker::postponedRecheckDelay() {
    return storedInterval(kPostponedCheckDelayKey, kDefaultPostponedCheckDelay);
}
double KRXSWUChecker::sleepCheckDelay() { return storedInterval(kSleepCheckDelayKey, kDefaultSleepCheckDelay); }
void KRXSWUChecker::setNormalPeriodicCheckInterval(double seconds) { storeInterval(kNormalCheckIntervalKey, seconds); }
void KRXSWUChecker::setPostponedRecheckDelay(double seconds) { storeInterval(kPostponedCheckDelayKey, seconds); }
void KRXSWUChecker::setSleepCheckDelay(double seconds) { storeInterval(kSleepCheckDelayKey, seconds); }

// MARK: Tasks

pf::Ref<KRXSWUpdateCheckTask> KRXSWUChecker::registerTask(double interval, double delay) {
    auto task = pf::make<KRXSWUpdateCheckTask>(interval, delay);
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
    return task;
}

void KRXSWUChecker::cancel(pf::Ref<KRXSWUpdateCheckTask>& task) {
    if (!task) return;
    KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(task.get());
    task = nullptr;
}

void KRXSWUChecker::_scheduleInitialCheckTask() {
    if (KRXDevice::isStoreDemoMode()) return;
    if (autoApply()) {
        KRXSWULog(false, "Skipping initial check: auto-apply enabled.");
        return;
    }
    cancel(_initialCheckTask);
    KRXSWULog(false, "Scheduling initial check task (%lds).", long(kInitialCheckDelay));
    _initialCheckTask = registerTask(0, kInitialCheckDelay);
}

void KRXSWUChecker::_scheduleNormalPeriodicCheck() {
    cancel(_normalCheckTask);
    if (KRXDevice::isStoreDemoMode()) return;
    if (autoApply()) {
        _scheduleTimerForNextDarkWake();
        return;
    }
    double period = normalPeriodicCheckInterval();
    uint32_t whole = uint32_t(period);
    double delay = whole ? double(random32() % whole) : 0;
    if (delay < kMinimumFirstDelay) delay = kMinimumFirstDelay;
    KRXSWULog(false, "Scheduling normal check task (delay:%lds period:%lds).", long(delay), long(period));
    _normalCheckTask = registerTask(period, delay);
}

void KRXSWUChecker::_schedulePostponedRecheck() {
    cancel(_postponedCheckTask);
    if (KRXDevice::isStoreDemoMode()) return;
    if (autoApply()) {
        KRXSWULog(false, "Skipping canceled update check: auto-apply enabled.");
        return;
    }
    double delay = postponedRecheckDelay();
    KRXSWULog(false, "Scheduling postponed check task (%lds).", long(delay));
    _postponedCheckTask = registerTask(0, delay);
}

void KRXSWUChecker::_checkTaskCompleted(KRXSWUpdateCheckTask* task) {
    if (task && task == _initialCheckTask.get())
        _initialCheckTask = nullptr;
    else if (task && task == _postponedCheckTask.get())
        _postponedCheckTask = nullptr;
    else if (!task || task != _normalCheckTask.get())
        KRXSWUErrorLog("Unrecognized task completed: %@", describe(task));
}

// MARK: The wake-capable timer

std::optional<pf::Date> KRXSWUChecker::_lastCheckDate() {
    pf::Value value = dorvane()->objectForKey(kLastCheckDateKey);
    if (value.isNull()) return std::nullopt;
    if (value.isDate()) return value.dateValue();
    dorvane()->setObjectForKey(pf::Value(), kLastCheckDateKey);
    KRXSWUErrorLog("Bad data for last update check date: clearing.");
    return std::nullopt;
}

std::optional<double> KRXSWUChecker::_secondsSinceLastCheck() {
    // The date of the last check must outlive a restart, so it is a wall date and not the
    // monotonic clock's. One that lies ahead says the clock was set back since: it tells nothing
    // of how long ago the check was, and would put every check off until the clock caught up.
    auto last = _lastCheckDate();
    if (!last) return std::nullopt;
    const double elapsed = pf::Date::now().timeIntervalSinceDate(*last);
    if (elapsed < 0) {
        KRXSWULog(false, "last update check date lies %2.2fs ahead: not taken.", -elapsed);
        return std::nullopt;
    }
    return elapsed;
}

void KRXSWUChecker::_scheduleOnSleepCheck() {
    if (!autoApply()) return;
    if (facade().sleepTimeout() == -1) {
        KRXSWULog(false, "ignoring sleep check because timeout set to Never.");
        return;
    }
    _cancelDarkWakeTimer();
    if (KRXDevice::isStoreDemoMode()) return;
    if (auto elapsed = _secondsSinceLastCheck(); elapsed && *elapsed < normalPeriodicCheckInterval()) {
        KRXSWULog(false, "sleep check skipped: last checked %2.2fs ago.", *elapsed);
        return;
    }
    _scheduleCheck(PCSimpleTimer::afterInterval(sleepCheckDelay(), kTimerServiceIdentifier, firingBlock()));
}

void KRXSWUChecker::_scheduleTimerForNextDarkWake() {
    _cancelDarkWakeTimer();
    if (!KRXTimeUtilities::networkTimeIsApproximatelyCorrect()) {
        KRXSWUErrorLog("Not scheduling dark wake: bad system time.");
        return;
    }
    if (facade().sleepTimeout() >= 0) {
        KRXSWULog(false, "not scheduling dark wake because sleep timeout set.");
        return;
    }
    pf::Value stored = dorvane()->objectForKey(kNormalCheckIntervalKey);
    if (stored.isNumber() && stored.doubleValue() > 0) {
        // An interval runs on while the box sleeps, whatever the wall date does meanwhile.
        _scheduleCheck(PCSimpleTimer::afterInterval(stored.doubleValue(), kTimerServiceIdentifier, firingBlock()));
        return;
    }
    // 02:00 to 02:29 in the box's own time zone, three days on: a calendar time, on the wall date.
    time_t seconds = time_t(pf::Date::now().timeIntervalSince1970());
    struct tm local {};
    localtime_r(&seconds, &local);
    local.tm_hour = 2;
    local.tm_min = int(random32() % 30);
    local.tm_sec = 0;
    local.tm_mday += 3;
    local.tm_isdst = -1;
    pf::Date fire = pf::Date::dateWithTimeIntervalSince1970(double(mktime(&local)));
    _scheduleCheck(pf::make<PCSimpleTimer>(fire, kTimerServiceIdentifier, firingBlock()));
}

PCSimpleTimer::Block KRXSWUChecker::firingBlock() {
    pf::Weak<KRXSWUChecker> weak(this);
    return [weak](PCSimpleTimer* timer) {
        if (auto checker = weak.strongRef()) checker->_timerFired(timer);
    };
}

void KRXSWUChecker::_scheduleCheck(pf::Ref<PCSimpleTimer> timer) {
    KRXSWULog(false, "scheduling timer-based check at %@.", timer->fireDate().iso8601String());
    _darkWakeTimer = std::move(timer);
    _darkWakeTimer->scheduleInMainRunLoop();
}

void KRXSWUChecker::_cancelDarkWakeTimer() {
    if (_darkWakeTimer && _darkWakeTimer->isValid()) _darkWakeTimer->invalidate();
    _darkWakeTimer = nullptr;
}

void KRXSWUChecker::stopVendorBagWait() {
    if (_vendorBagTimeoutTimer) _vendorBagTimeoutTimer->invalidate();
    _vendorBagTimeoutTimer = nullptr;
    if (_bagObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_bagObserver.get());
    _bagObserver = nullptr;
}

void KRXSWUChecker::_timerFired(PCSimpleTimer* timer) {
    if (_vendorBagTimeoutTimer) _vendorBagTimeoutTimer->invalidate();
    _vendorBagTimeoutTimer = nullptr;
    if (timer != _darkWakeTimer.get()) {
        KRXSWUErrorLog("Ignoring timer %@ != dark timer %@", describe(timer), describe(_darkWakeTimer.get()));
        return;
    }
    pf::Ref<PCSimpleTimer> fired = _darkWakeTimer;
    _darkWakeTimer = nullptr;
    KRXSWULog(false, "Check timer [%@] fired.", describe(fired.get()));
    if (autoApply())
        _reloadVendorBag();
    else
        KRXSWULog(false, "Ignoring timer check: auto-apply disabled.");
}

void KRXSWUChecker::_reloadVendorBag() {
    KRXSWULog(false, "Reloading vendor bag to check for disabled auto updates.");
    stopVendorBagWait();
    pf::Weak<KRXSWUChecker> weak(this);
    _bagObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXStoreFrontProcessingDidCompleteNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto checker = weak.strongRef()) checker->_postVendorBagReloadContinueAutoApply();
        });
    KRXStoreURLBag::sharedInstance()->reload();
    KRXSWULog(false, "Starting timer for failed bag load (%lds).", long(kVendorBagTimeout));
    // On the monotonic clock: the network setting the wall clock must not end the wait early.
    _vendorBagTimeoutTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kVendorBagTimeout, false, [weak](pf::Timer*) {
            if (auto checker = weak.strongRef()) checker->_postVendorBagReloadContinueAutoApply();
        });
}

void KRXSWUChecker::_postVendorBagReloadContinueAutoApply() {
    KRXSWULog(false, "Vendor bag reload complete/timed out - continuing.");
    stopVendorBagWait();
    pf::Value permission;
    if (auto store = GXMerchant::lmrs()) permission = store->infoMetadataValue(kAllowAutoApplyKey);
    bool allowed = false;
    if (permission.isNumber()) {
        allowed = permission.boolValue();
        KRXSWULog(false, "Vendor bag %@ auto-apply updates.", std::string(allowed ? "allowed" : "disallowed"));
    } else {
        KRXSWUErrorLog("Vendor bag has invalid entry for auto-apply [%@].",
                       permission.isNull() ? std::string("(null)") : permission.description());
    }
    pf::Value forced = dorvane()->objectForKey(kForceAllowAutoUpdateKey);
    if (facade().runningAnInternalBuild() && !forced.isNull()) {
        allowed = forced.boolValue();
        KRXSWULog(false, "Forcing auto-apply to %@ via default.", std::string(allowed ? "YES" : "NO"));
    }
    KRXSWULog(false, "Auto-apply updates %@.", std::string(allowed ? "allowed" : "disallowed"));
    while (allowed) {
        if (auto elapsed = _secondsSinceLastCheck(); elapsed && *elapsed < normalPeriodicCheckInterval()) {
            KRXSWULog(false, "Update check skipped: last checked %2.2fs ago.", *elapsed);
            break;
        }
        bool asleep = KRXPowerManager::isDeviceAsleep();
        bool idle = facade().sleepTimeout() == -1 && GXBackgroundTaskManager::okToDoBackgroundProcessing();
        if (!asleep && !idle) {
            KRXSWULog(false, "Update check skipped: device not asleep (%d) or not idle (%d).", !asleep, !idle);
            break;
        }
        if (!facade().zeltoConnectCredentialsValid()) {
            KRXSWULog(false, "Update check skipped: Corvisk credentials invalid.");
            break;
        }
        KRXSWULog(false, "Update check started: timer");
        GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
        if (!stack->controllersOfClass(typeid(KRXSWUAutoApplyController)).empty())
            KRXSWULog(false, "Update check skipped: already an auto-apply controller on stack.");
        else
            stack->pushController(KRXSWUAutoApplyController::control());
        break;
    }
    _scheduleTimerForNextDarkWake();
}

void KRXSWUChecker::_relatedPrefChanged() {
    cancel(_initialCheckTask);
    cancel(_normalCheckTask);
    cancel(_postponedCheckTask);
    _cancelDarkWakeTimer();
    _scheduleNormalPeriodicCheck();
}

void KRXSWUChecker::_emitConfiguration() {
    KRXSWULog(false, "UpdateChecker State:");
    KRXSWULog(false, "\tSleep Timeout: %d  AutoApply: %d", int(KRXPowerManager::sleepTimeout() * 60), autoApply());
    KRXSWULog(false, "\tNormal Check Period: %lds  Postponed Check Delay: %lds Sleep Check Delay: %lds",
              long(normalPeriodicCheckInterval()), long(postponedRecheckDelay()), long(sleepCheckDelay()));
    KRXSWULog(false, "\tInitial Check Task: %@", describe(_initialCheckTask.get()));
    KRXSWULog(false, "\tNormal Check Task: %@", describe(_normalCheckTask.get()));
    KRXSWULog(false, "\tPostponed Check Task: %@", describe(_postponedCheckTask.get()));
    KRXSWULog(false, "\tDark Wake Timer: %@", describe(_darkWakeTimer.get()));
}
