/*
 * Tracks the active store account and passes its changes on to the monitored stores. A call to
 * startMonitoringStore or an account notification schedules an evaluation on the main thread,
 * which compares the current account with the remembered one, then purges and notifies the stores
 * as the change requires. The lock guards the store list, the remembered account and the pending
 * flag; purges and notifications happen outside it.
 */
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"

#include "platform/base/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreCleanupTask.h"

#include <algorithm>

namespace {

bool sameAccount(const pf::Ref<QVAccount>& a, const pf::Ref<QVAccount>& b) {
    // Two null accounts count as the same, so staying signed out is no change; one null and one
    // real account differ.
    if (!a || !b) return !a && !b;
    return a->isEqual(*b);
}

}  // namespace

pf::Ref<KRXKeyValueStoreUtilities> KRXKeyValueStoreUtilities::sharedInstance() {
    // The leaked reference keeps the instance alive until the process ends.
    static KRXKeyValueStoreUtilities* instance = pf::make<KRXKeyValueStoreUtilities>().leakRef();
    return pf::Ref<KRXKeyValueStoreUtilities>(instance);
}

KRXKeyValueStoreUtilities::~KRXKeyValueStoreUtilities() {
    if (_accountObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_accountObserver.get());
}

void KRXKeyValueStoreUtilities::startMonitoringStore(const pf::Ref<KRXKeyValueStore>& store) {
    if (!store) {
        _KRXForceLog(5, "GXLog", "Cannot monitor nil key value store.");
        return;
    }
    {
        std::lock_guard lock(_lock);
        // A second registration would give the store a second clean-up task and repeat its purges
        // and notifications.
        if (std::find(_keyValueStores.begin(), _keyValueStores.end(), store) != _keyValueStores.end()) {
            _KRXForceLog(5, "GXLog", "Already monitoring the key value store %@.", store);
            return;
        }
        _keyValueStores.push_back(store);
    }
    _startPeriodicCleanupTaskOnKeyValueStore(store);

    // The account store says when its active account changes; watching it is the binding to the
    // active account, which also reports once when it is made.
    if (!_accountObserver) {
        // The block holds only a weak reference: this object owns the observer, and a strong one
        // could keep it from ever being destroyed.
        pf::Weak<KRXKeyValueStoreUtilities> weakThis(this);
        _accountObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            QVAccountStoreChangedNotification, nullptr, nullptr, [weakThis](pf::Notification*) {
                if (auto self = weakThis.strongRef()) self->updateBoundActiveStoreAccount();
            });
    }
    updateBoundActiveStoreAccount();
}

bool KRXKeyValueStoreUtilities::isKeyValueStoreAvailable() const {
    std::lock_guard lock(_lock);
    // Two tests in one: an evaluation has taken place, and it found an account.
    return _activeStoreAccountOrNull && *_activeStoreAccountOrNull;
}

void KRXKeyValueStoreUtilities::updateBoundActiveStoreAccount() {
    {
        std::lock_guard lock(_lock);
        // An evaluation is already pending and will read the account when it runs, so further
        // calls before then add nothing.
        if (_needsUpdateKeyValueStoreState) return;
        _needsUpdateKeyValueStoreState = true;
    }
    // The strong reference keeps this object alive until the main thread has run the block.
    pf::Ref<KRXKeyValueStoreUtilities> self(this);
    KRXPerformBlockOnMainThread([self] { self->_updateKeyValueStoreState(); });
}

void KRXKeyValueStoreUtilities::_updateKeyValueStoreState() {
    std::vector<pf::Ref<KRXKeyValueStore>> stores;
    bool signIn = false, signOut = false, keepDirtyRows = false;
    {
        // Cleared under the lock the scheduling side takes, so a change reported from now on
        // schedules another evaluation.
        std::lock_guard lock(_lock);
        _needsUpdateKeyValueStoreState = false;
        pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount();
        // The first evaluation has no earlier account to compare with, so it purges nothing.
        // Later, going from account A to B sets both flags, from A to none only signOut, and from
        // none to A both flags plus keepDirtyRows.
        if (!_activeStoreAccountOrNull) {
            signIn = true;
        } else if (!sameAccount(*_activeStoreAccountOrNull, account)) {
            signOut = true;
            signIn = account != nullptr;
            // Values written while nobody was signed in belong to whoever signs in next.
            keepDirtyRows = !*_activeStoreAccountOrNull;
        }
        _activeStoreAccountOrNull = account;
        // The copy lets the loop below run unlocked. std::mutex is not recursive, so an observer
        // that calls isKeyValueStoreAvailable during a post would otherwise block on _lock.
        stores = _keyValueStores;
    }
    if (!signIn && !signOut) return;
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& store : stores) {
        if (signOut) {
            // With a cut-off in the distant future every clean row counts as old, while values
            // still waiting to be sent stay for the new account.
            if (keepDirtyRows)
                store->purgeCacheDataNotUpdatedSinceCompletionHandler(pf::Value(pf::Date::distantFuture()), [] {});
            else
                store->purgeCacheDataForUserSwitchWithCompletionHandler([] {});
            // Sign-out is posted before sign-in, so on a switch owners can drop the old account's
            // state before they load the new one's. Neither post waits for the purge to complete.
            center->postNotificationNameObject(kKeyValueStoreAccountDidSignOutNotification, store.get());
        }
        if (signIn) center->postNotificationNameObject(kKeyValueStoreAccountDidSignInNotification, store.get());
    }
}

void KRXKeyValueStoreUtilities::_startPeriodicCleanupTaskOnKeyValueStore(const pf::Ref<KRXKeyValueStore>& store) {
    auto task = pf::make<KRXKeyValueStoreCleanupTask>(1, KRXKeyValueStoreCleanupTask::kInterval,
                                                      KRXKeyValueStoreCleanupTask::kDelay, false);
    task->setKeyValueStore(store);
    task->setLastModifiedThreshold(KRXKeyValueStoreCleanupTask::kLastModifiedThreshold);
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
}
