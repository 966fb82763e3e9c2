/*
 * Carries the last known time across restarts in the modification date of a file, and holds back
 * the post-boot steps until the clock can be believed. _checkNetworkTime either goes on at once,
 * when the time is about right, or pushes a waiting screen. In the second case
 * _timeChangeNotification picks up later: it refreshes the file on every change, and on the first
 * one also resets the zone, schedules the update checks and may start the post-boot action. The
 * two share _timeIsSet and the dialog flags in KRXSettingsFacade.
 */
#include "shell/app/HNTimeKeeping.h"

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/network/NetworkConfigurationStore.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/TimeService.h"
#include "platform/services/TimeZoneService.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/HNPostBootScreensInterface.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

// The date is the clock's, not the moment of the write, so that the file keeps the time the box
// believes in.
bool setModificationDate(const std::string& path, pf::Date date, pf::Ref<pf::Error>* error) {
    double seconds = date.timeIntervalSince1970();
    timespec times[2];
    // Rounds down rather than toward zero so that the nanoseconds are never negative, which
    // utimensat would reject. For example 1700000000.25 gives 1700000000 s and 250000000 ns, and
    // -0.25 gives -1 s and 750000000 ns.
    times[0].tv_sec = time_t(std::floor(seconds));
    times[0].tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    times[1] = times[0];
    // With AT_SYMLINK_NOFOLLOW a symbolic link at the path gets the date itself, not the file it
    // points to. Access and modification time are set to the same value.
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
    pf::setError(error, pf::Error::posix(errno, path));
    return false;
}

pf::Value dateValue(pf::Date date) { return pf::Value(date); }

}  // namespace

pf::Ref<HNTimeKeeping> HNTimeKeeping::sharedInstance() {
    // The reference is allocated and never deleted, so the object outlives static destruction and
    // the raw pointer handed to setShared stays valid.
    static auto* shared = new pf::Ref<HNTimeKeeping>(pf::make<HNTimeKeeping>());
    return *shared;
}

void HNTimeKeeping::installStartupService() { HNTimeKeepingInterface::setShared(sharedInstance().get()); }

std::string HNTimeKeeping::timestampFilePath() { return cachePath() + "/" + kTimestampFileName; }

HNTimeKeeping::~HNTimeKeeping() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void HNTimeKeeping::setUpTime(double timeout) {
    // An empty string means success. A failure is only logged, and the callback captures nothing,
    // so it does not depend on this object when it runs.
    pf::TimeService::shared().setUpTime(timeout, [](const std::string& error) {
        if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Failed to setup time: %@", error);
    });
}

void HNTimeKeeping::setUpTimeZone() {
    pf::TimeService::shared().setUpTimeZone([](const std::string& error) {
        if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Failed to setup time zone: %@", error);
    });
}

void HNTimeKeeping::timeZoneAutoUpdateFailed() {
    pf::TimeZoneService::shared().resetSystemTimeZone();
    GXHarbexManager::checkHarbexPower();
}

void HNTimeKeeping::_setTimeFromLastKnownTimestamp() {
    std::string path = timestampFilePath();
    // No readable file means no remembered time: the time service is then offered nothing from
    // here.
    if (::access(path.c_str(), R_OK) != 0) return;
    pf::Ref<pf::Error> error;
    auto attributes = pf::attributesOfItem(path, &error);
    if (!attributes) {
        _KRXLog(3, kKRXSystemLog, "Changing time: Cannot get mod date from %@: %@", path, error);
        return;
    }
    pf::Date stored = attributes->modificationDate;
    _KRXLog(4, kKRXSystemLog, "Changing time: Using date and time from timestamp file: %@", dateValue(stored));
    // The service takes seconds from the reference date, while setModificationDate works in
    // seconds from 1970; the two must not be mixed.
    pf::TimeService::shared().setSourceTime(kTimeSourceName, stored.timeIntervalSinceReferenceDate(),
                                            kTimestampUncertainty);
}

void HNTimeKeeping::_updateLastKnownTimestamp() {
    _KRXLog(4, kKRXSystemLog, "Attempting to update timestamp file");
    std::string path = timestampFilePath();
    // Read once, so that the comparison, the log and the written date all use the same instant.
    pf::Date now = pf::Clock::currentDate();
    pf::Ref<pf::Error> error;
    // A writable file only has its date moved, its contents untouched; otherwise control falls
    // through to the creation step below.
    if (::access(path.c_str(), W_OK) == 0) {
        auto attributes = pf::attributesOfItem(path, &error);
        if (!attributes) {
            _KRXLog(3, kKRXSystemLog, "Changing time: Cannot get mod date from %@: %@", path, error);
            return;
        }
        // With 12:00 stored and the clock at 11:00 the difference is -3600 s: the file is left
        // alone unless the time service is synchronized, in which case it moves back to 11:00. An
        // equal or later time is accepted without that condition.
        pf::Date stored = attributes->modificationDate;
        // An earlier date is believed only from network time: a clock that lost its setting
        // must not drag the last known good time back.
        if (now.timeIntervalSinceDate(stored) < 0 && !pf::TimeService::shared().isSynchronized()) {
            _KRXLog(3, kKRXSystemLog, "Not updating timestamp file as new date: %@ is earlier than current date: %@",
                    dateValue(now), dateValue(stored));
            return;
        }
        if (setModificationDate(path, now, &error))
            _KRXLog(4, kKRXSystemLog, "Timestamp file %@ updated", path);
        else
            _KRXLog(3, kKRXSystemLog, "Cannot update mod date on %@: %@", path, error);
        return;
    }
    // The order matters: the directory must exist before the file, and the date comes last because
    // writing the file sets a date of its own. The first failure skips the remaining steps and is
    // the one logged.
    if (!pf::createDirectory(cachePath(), true, &error) ||
        !pf::writeFileAtomically(path, std::string_view(kTimestampFileContents), &error) ||
        !setModificationDate(path, now, &error)) {
        _KRXLog(3, kKRXSystemLog, "Cannot create %@: %@", path, error);
        return;
    }
    _KRXLog(4, kKRXSystemLog, "Timestamp file %@ updated", path);
}

void HNTimeKeeping::scheduleUpdateChecks() {
    if (auto* checker = KRXSWUCheckerInterface::shared()) {
        checker->scheduleInitialCheck();
        checker->scheduleNormalPeriodicCheck();
        checker->emitConfiguration();
    } else {
        _KRXLog(6, kKRXSystemLog, "update checks: no service");
    }
}

void HNTimeKeeping::startPostBootActions() {
    // The action stays set after it runs, so each call runs it again; with none set this does
    // nothing.
    if (_postBootAction) _postBootAction();
}

void HNTimeKeeping::_timeChangeNotification(pf::Notification*) {
    // Keeps this object alive to the end of the handler, whatever the calls below release.
    pf::Ref<HNTimeKeeping> protectedThis(this);
    _updateLastKnownTimestamp();
    // Every time change refreshes the file above, but the steps below run only for the first.
    if (_timeIsSet) return;
    _timeIsSet = true;
    auto facade = KRXSettingsFacade::sharedInstance();
    facade->setReceivedNTPClockSetNotification(true);
    pf::TimeZoneService::shared().resetSystemTimeZone();
    GXHarbexManager::checkHarbexPower();
    scheduleUpdateChecks();
    // Goes on only if the waiting screen was shown and the user has not dismissed it. When the
    // time was right from the beginning, _checkNetworkTime starts the action itself.
    if (facade->showedNetworkTimeDialog() && !facade->userDismissedNetworkTimeDialog()) startPostBootActions();
}

void HNTimeKeeping::_checkNetworkTime() {
    pf::Ref<HNTimeKeeping> protectedThis(this);
    bool correct = KRXTimeUtilities::networkTimeIsApproximatelyCorrect();
    // The flag keeps a repeated check from adding the observer twice, which would run the handler
    // twice for each change. The observer is added before the system notification is translated,
    // so a change arriving right after that finds it in place.
    if (!_observingTimeChanges) {
        _observingTimeChanges = true;
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &HNTimeKeeping::_timeChangeNotification, GXSignificantTimeChangedNotification, nullptr);
    }
    (void)GXTolvarNotificationTranslator::registerTolvarNotificationSendsNotificationNamed(
        pf::kSignificantTimeChangeSystemNotification, GXSignificantTimeChangedNotification);
    if (correct) {
        // Reaches the observer registered above, so the timestamp file is also brought up to date
        // when no real change of time occurs.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXSignificantTimeChangedNotification, nullptr);
        scheduleUpdateChecks();
        startPostBootActions();
        return;
    }
    bool wired = pf::NetworkConfigurationStore::shared().interfaceState(pf::kNetworkInterfaceWired).linkUp;
    bool wifiSetUp = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain)
                         ->boolForKeyDefaultValue("WiFiSetupSucceeded", false);
    // With no wired link and no Wi-Fi set up there is no screen to wait on, and the post-boot
    // action is not started here; the observer stays registered for a later time change.
    if (!wired && !wifiSetUp) return;
    auto* screens = HNPostBootScreensInterface::shared();
    pf::Ref<GXController> waiting = screens ? screens->makeNetworkTimeController() : nullptr;
    if (!waiting) {
        _KRXLog(3, kKRXSystemLog, "network time: no waiting screen to show");
        return;
    }
    GXApplicationStackManager::sharedInstance()->stack()->pushController(waiting);
    // _timeChangeNotification reads this flag; if it were not set, the arrival of the time would
    // not start the post-boot action. It is set only once a screen has really been pushed.
    KRXSettingsFacade::sharedInstance()->setShowedNetworkTimeDialog(true);
}
