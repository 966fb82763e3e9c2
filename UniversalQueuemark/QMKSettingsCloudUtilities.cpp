/*
 * Moves account settings between the service and the settings store, and decides when a pull is
 * due. Requests start on one serial queue, where the bag is first asked for both routes. A pull
 * then writes the reply into the store, while a push sends the local opt-in or a single key. The
 * blocking way in refreshes the store, compares its last sync date with a maximum age cached for
 * the process, and waits for a pull only when that date is not fresh.
 */
#include "UniversalQueuemark/QMKSettingsCloudUtilities.h"

#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKSettingsModificationRequestOperation.h"
#include "UniversalQueuemark/QMKSettingsStore.h"
#include "UniversalQueuemark/QMKURLBag.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/QVURLBag.h"

#include <atomic>
#include <mutex>

namespace {

// Allocated once and never freed, so that the lock and the cached age stay usable while other
// statics are destroyed at exit.
std::mutex& ageMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}
std::optional<double>& cachedAge() {
    static std::optional<double>& age = *new std::optional<double>;
    return age;
}

// Runs `work` on the utilities' queue, or answers false at once when the bag lacks the routes.
void whenSyncEnabled(QMKSettingsCloudUtilities::Completion completion, std::function<void()> work) {
    // The bag is asked on the serial queue, so the caller does not wait for it; a refusal also
    // reaches the completion from that queue.
    QMKSettingsCloudUtilities::_queue()->async([completion, work] {
        if (!QMKSettingsCloudUtilities::cloudSyncEnabled()) {
            if (completion) {
                QMKLog("Warning: Cloud sync disabled.");
                completion(false);
            }
            return;
        }
        work();
    });
}

}  // namespace

pf::Ref<pf::DispatchQueue> QMKSettingsCloudUtilities::_queue() {
    static const pf::Ref<pf::DispatchQueue>& queue =
        pf::neverDestroyed(pf::DispatchQueue::serial("com.zelto.QueuemarkKit.QMKSettingsCloudUtilities"));
    return queue;
}

bool QMKSettingsCloudUtilities::cloudSyncEnabled() {
    auto bag = QMKURLBag();
    // Both routes are needed even for a pull: a bag with only "get-queuemark-settings" counts as
    // disabled.
    return !bag->valueForKeyError("get-queuemark-settings").isNull() &&
           !bag->valueForKeyError("update-queuemark-settings").isNull();
}

pf::Value QMKSettingsCloudUtilities::_syncDictionaryForLocalStore() {
    return pf::Value::dictionary({{"isOptedIn", QMKSettingsStore::sharedSettings()->optedIn()}});
}

void QMKSettingsCloudUtilities::_fetchSyncDictionary(std::function<void(pf::Value)> completion) {
    auto operation = pf::make<QMKSettingsRequestOperation>();
    operation->setRequestCompletionBlock([completion](QMKSettingsRequestOperation* finished) {
        // After an error, or a reply that is no dictionary, the store is left untouched. Its old
        // sync date stays, so the next freshness check can ask again.
        if (finished->error()) {
            QMKLog("QMKSettingsCloudUtilities: Failed to fetch settings");
            return completion(pf::Value());
        }
        pf::Value reply = finished->response();
        if (!reply.isDictionary()) return completion(pf::Value());
        auto store = QMKSettingsStore::sharedSettings();
        // Until the matching end call the setters only mark the store as changed, and one write
        // then covers all four. Without this each setter would read and write the file on its own.
        store->beginIgnoringChanges();
        store->setOptedIn(reply["isOptedIn"].boolValue(false));
        store->setMigratedMarvesh(reply["isMarveshMigrated"].boolValue(false));
        store->setMigratedVelorn(reply["isVelornMigrated"].boolValue(false));
        store->setLastSyncDate(pf::Date::now());
        store->endIgnoringChanges();
        completion(reply);
    });
    auto queue = pf::make<pf::OperationQueue>();
    queue->addOperation(operation);
}

void QMKSettingsCloudUtilities::updateLocalStoreWithCompletion(Completion completion) {
    whenSyncEnabled(completion, [completion] {
        _fetchSyncDictionary([completion](pf::Value reply) {
            if (completion) completion(reply.isDictionary());
        });
    });
}

void QMKSettingsCloudUtilities::_postChangeDictionaryToCloud(pf::Value changes, Completion completion) {
    auto operation = pf::make<QMKSettingsModificationRequestOperation>(std::move(changes));
    operation->setRequestCompletionBlock([completion](QMKSettingsRequestOperation* finished) {
        bool success = !finished->error();
        QMKLog("Updated cloud settings success: %@", success ? "YES" : "NO");
        // The request runs its block on a global queue, so the result is passed on to the main
        // one. Only the flag is captured, because `finished` is a bare pointer that may be gone by
        // then.
        if (completion) pf::DispatchQueue::main()->async([completion, success] { completion(success); });
    });
    qmkDefaultQueue()->addOperation(operation);
}

void QMKSettingsCloudUtilities::updateCloudStoreWithCompletion(Completion completion) {
    // The local opt-in is read when the work runs, so a change made after the call but before that
    // is still sent.
    whenSyncEnabled(completion, [completion] { _postChangeDictionaryToCloud(_syncDictionaryForLocalStore(), completion); });
}

void QMKSettingsCloudUtilities::updateCloudStoreAccountLevelSettingValueCompletion(const std::string& key, pf::Value value,
                                                                                   Completion completion) {
    whenSyncEnabled(completion, [key, value, completion] {
        _postChangeDictionaryToCloud(pf::Value::dictionary({{key, value}}), completion);
    });
}

void QMKSettingsCloudUtilities::deleteAllHistoryWithCompletion(Completion completion) {
    issueDeleteAllRequestWithCompletion(std::move(completion));
}

void QMKSettingsCloudUtilities::issueDeleteAllRequestWithCompletion(Completion completion) {
    // The command travels as a settings change with one key, {"deleteHistory": true}, on the same
    // path as other pushes.
    updateCloudStoreAccountLevelSettingValueCompletion("deleteHistory", true, std::move(completion));
}

void QMKSettingsCloudUtilities::resetAccountWithCompletion(Completion completion) {
    updateCloudStoreAccountLevelSettingValueCompletion("doResetAccount", true, std::move(completion));
}

void QMKSettingsCloudUtilities::updateCloudStoreAppSettingsDeleteHistoryCompletion(const pf::Value&, bool,
                                                                                   Completion completion) {
    whenSyncEnabled(completion, [] {});
}

double QMKSettingsCloudUtilities::maximumSettingsAge() {
    std::lock_guard lock(ageMutex());
    // Whatever the first call finds is kept, the default included. The lock is held during the
    // lookup, so maximumSettingsAgeInBag() must not take it.
    if (!cachedAge()) cachedAge() = maximumSettingsAgeInBag();
    return *cachedAge();
}

double QMKSettingsCloudUtilities::maximumSettingsAgeInBag() {
    pf::Value search = QMKURLBag()->valueForKeyError("uvSearch");
    const pf::Value& age = search["max-local-settings-age-seconds"];
    // A negative or non-numeric age gives the default. Zero is accepted, and a fraction is cut off
    // below: 90.7 becomes 90.
    if (!(age.isInteger() || age.isReal()) || age.doubleValue() < 0) return kDefaultMaximumSettingsAge;
    return double(uint64_t(age.doubleValue()));
}

void QMKSettingsCloudUtilities::resetMaximumSettingsAgeForTesting() {
    std::lock_guard lock(ageMutex());
    cachedAge().reset();
}

bool QMKSettingsCloudUtilities::isFreshSyncDate(const std::optional<pf::Date>& lastSync, double maximumAge) {
    if (!lastSync) return false;
    const double age = pf::Date::now().timeIntervalSinceDate(*lastSync);
    // Both ends count: with a maximum of 604800, ages 0 and 604800 are fresh, while 604801 and -1
    // are not.
    return age >= 0 && age <= maximumAge;
}

bool QMKSettingsCloudUtilities::synchronizeSettingsFromCloudIfNeeded() {
    if (!cloudSyncEnabled()) {
        QMKLog("QMKSettingsCloudUtilities: cannot synchronize from cloud. Cloud sync is disabled.");
        return false;
    }
    auto dsid = QMKUserEnvironment::currentDSID();
    if (!dsid || dsid->empty()) {
        QMKLog("QMKSettingsCloudUtilities: cannot synchronize from cloud. Not signed in..");
        return false;
    }
    auto store = QMKSettingsStore::sharedSettings();
    // Takes in what another process stored and resets the fields if the account changed, so that
    // the date judged next belongs to the current account.
    store->refresh();
    auto last = store->lastSyncDate();
    if (isFreshSyncDate(last, maximumSettingsAge())) return true;
    QMKLog("QMKSettingsCloudUtilities: Requesting settings sync");
    // Waits up to 60 seconds, and throws on the main thread. It must not be reached from _queue():
    // the pull starts there and could not begin while the caller occupies that queue.
    bool success = store->synchronize(QMKSettingsStore::SynchronizeDirection::FromCloud);
    QMKLog("QMKSettingsCloudUtilities: settings sync from cloud success: %@", success ? "YES" : "NO");
    return success;
}
