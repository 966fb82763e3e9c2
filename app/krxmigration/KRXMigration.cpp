/*
 * Copies one preference domain from root to the mobile user when a start notification arrives,
 * clears root's copy and posts an answer. MigrationToolMain registers the handler and turns the
 * run loop for a fixed lifetime; the handler starts the migration and picks the answer from its
 * result. The process's user and the store's current user name must change together: root to read,
 * mobile to write, root again to clear.
 */
#include "app/krxmigration/KRXMigration.h"

#include "app/krxmigration/MigrationIdentity.h"
#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/launch/LaunchEvents.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXIRMigration.h"

#include <syslog.h>

#include <cerrno>
#include <cstring>

namespace krx {

namespace {

constexpr const char* kRootUser = "root";

std::string errorText(int errnoValue) { return std::strerror(errnoValue); }

}  // namespace

// Blocks for the whole lifetime, in seconds, however many events arrive, and then returns 0.
int MigrationToolMain(const MigrationEnvironment& environment, double lifetime) {
    // The environment outlives the run, so the handler may refer to it.
    const MigrationEnvironment* handlerEnvironment = &environment;
    // The handler is delivered on the main queue, so it runs while the loop below is turning.
    pf::LaunchEvents::setEventHandler(kMigrationEventStream, pf::DispatchQueue::main(),
                                      [handlerEnvironment](const pf::Value& event) {
                                          HandleMigrationNotifyEvent(*handlerEnvironment, event);
                                      });

    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    {
        auto timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(lifetime, false, StopRunLoop);
        loop->addTimer(timer.get(), pf::kRunLoopDefaultMode);
    }
    // The timer is the run's only end: the run's own limit lies beyond it.
    while (loop->runInMode(pf::kRunLoopDefaultMode, lifetime + 60.0, false) !=
           pf::RunLoop::RunResult::Stopped) {
    }
    return 0;
}

void HandleMigrationNotifyEvent(const MigrationEnvironment& environment, const pf::Value& event) {
    const pf::Value& nameValue = event[pf::kLaunchEventNameKey];
    // An event without a string name is dropped silently and gets no answer; an unknown name is
    // logged and gets none either.
    if (!nameValue.isString()) return;
    const std::string& name = nameValue.stringValue();
    if (name != pf::kKRXIRMigrationStartNotification) {
        environment.log(LOG_ERR, "Unrecognized notification " + name + ".\n");
        return;
    }
    bool moved = MigrateIRPreferencesToMobileUser(environment);
    const char* answer =
        moved ? pf::kKRXIRMigrationFinishNotification : pf::kKRXIRMigrationNoChangesNotification;
    bool posted = pf::SystemNotifications::postNotificationName(answer, nullptr,
                                                                environment.identity.answerSender());
    // The number in brackets is 0 when the answer was posted and 1 when it was not.
    environment.log(LOG_NOTICE, "Signaling Vimmera [" + std::to_string(posted ? 0 : 1) + "].\n");
}

// False means nothing was written for mobile; true means the write was attempted, even if
// returning to root or clearing fails afterwards.
bool MigrateIRPreferencesToMobileUser(const MigrationEnvironment& environment) {
    MigrationIdentity& identity = environment.identity;
    pf::Ref<pf::PreferenceStore> store = pf::PreferenceStore::sharedInstance();
    const char* domain = pf::kKRXIRPreferencesDomain;
    const char* user = pf::kPFPreferencesCurrentUser;
    const char* host = pf::kPFPreferencesAnyHost;

    if (identity.effectiveUserID() != 0) {
        environment.log(LOG_ERR, "Must be run as root.\n");
        return false;
    }
    uid_t mobile = 0;
    if (!identity.lookUpUser(pf::kKRXIRMigrationTargetUser, mobile)) {
        environment.log(LOG_ERR, "Failed to get uid for mobile [" + errorText(errno) + "].\n");
        return false;
    }
    store->setCurrentUserName(kRootUser);
    pf::Value preferences = store->copyMultiple(pf::Value(), domain, user, host);
    // An empty dictionary counts as no data, so a start event that finds root's copy already
    // cleared is answered with "no changes".
    if (!preferences.isDictionary() || preferences.count() == 0) {
        environment.log(LOG_NOTICE, "No data to migrate.\n");
        return false;
    }
    environment.log(LOG_NOTICE, "Migrating " + std::to_string(preferences.count()) + " prefs..\n");
    environment.log(LOG_NOTICE, "Switching to mobile user id " + std::to_string(mobile) + "\n");

    // The values are in memory by now, read while still root. If the switch fails, root's copy is
    // untouched and the store still names root.
    if (!identity.switchToUser(pf::kKRXIRMigrationTargetUser, mobile)) {
        environment.log(LOG_ERR, "Failed to switch to user " + std::to_string(mobile) + " [" +
                                     errorText(errno) + "].\n");
        return false;
    }
    store->setCurrentUserName(pf::kKRXIRMigrationTargetUser);
    environment.log(LOG_NOTICE, "Writing mobile data.\n");
    // The first argument holds the values to set, the second the keys to remove, here none. The
    // clearing call below is the reverse.
    store->setMultiple(preferences, pf::Value(), domain, user, host);
    // A failed write is not told apart here: the tool's answer says what it tried, and the shell
    // reads the preferences themselves.
    (void)store->synchronize(domain, user, host);

    if (!identity.switchBackToRoot()) {
        // Saved at once, since the store call that follows may change errno. Root's copy stays in
        // place on this path.
        int saved = errno;
        store->setCurrentUserName(kRootUser);
        environment.log(LOG_ERR, "Failed to switch back to root. [" + errorText(saved) + "]\n");
        return true;
    }
    store->setCurrentUserName(kRootUser);
    environment.log(LOG_NOTICE, "Clearing old root preferences.\n");
    // The keys are listed afresh under root, so the removal covers whatever the domain holds at
    // this moment.
    pf::Value keys = store->copyKeyList(domain, user, host);
    if (keys.isArray()) {
        store->setMultiple(pf::Value(), keys, domain, user, host);
        (void)store->synchronize(domain, user, host);  // as for the write above
    } else {
        environment.log(LOG_ERR, "Could not clear old root preferences.\n");
    }
    return true;
}

// Runs as the timer's callback, so the current loop is the one MigrationToolMain is turning;
// stopping it ends the wait there.
void StopRunLoop(pf::Timer*) { pf::RunLoop::current()->stop(); }

}  // namespace krx
