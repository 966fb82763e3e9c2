/*
 * Runs identified loads one at a time per identifier, refreshes monitored objects in passes, and
 * routes results to an update delegate and change notices to listeners. A queued task stays in the
 * task table until its completion notification or a cancel removes it. The usual pattern is to
 * change or copy state under the lock, release it, and only then call loads, delegates or the
 * notification centre. Notices to listeners are delivered on the main thread, and a worker that
 * sends them waits for each delivery.
 */
#include "photos/KRXInternetPhotosMonitor.h"

#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"

#include <algorithm>
#include <condition_variable>

namespace {

// Compares addresses: two distinct objects describing the same account count as different.
bool contains(const std::vector<pf::Ref<pf::Object>>& list, const pf::Object* object) {
    return std::any_of(list.begin(), list.end(), [&](const pf::Ref<pf::Object>& o) { return o.get() == object; });
}

// Also sweeps out entries whose object is gone. The strong reference keeps a live object from
// being destroyed during the comparison.
void eraseWeak(std::vector<pf::Weak<pf::Object>>& list, const pf::Object* object) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const pf::Weak<pf::Object>& weak) {
                                  pf::Ref<pf::Object> held = weak.strongRef();
                                  return !held || held.get() == object;
                              }),
               list.end());
}

}  // namespace

KRXInternetPhotosMonitor::KRXInternetPhotosMonitor() = default;
KRXInternetPhotosMonitor::~KRXInternetPhotosMonitor() = default;

// With these null defaults monitored objects are still listed, but no periodic task is registered
// and performDataMonitoring() has to be called some other way.
pf::Ref<GXAsyncTaskContext> KRXInternetPhotosMonitor::taskContext() const { return nullptr; }
pf::Ref<KRXBackgroundTask> KRXInternetPhotosMonitor::backgroundTask() const { return nullptr; }

pf::Ref<KRXBackgroundTaskManager> KRXInternetPhotosMonitor::backgroundTaskManager() const {
    return KRXBackgroundTaskManager::sharedInstance();
}

// If "a" is queued while "a" is still in the table, the second call returns at the lookup and its
// operation and object are dropped. The lock is held from lookup to insertion, so two threads
// cannot both start the same identifier.
void KRXInternetPhotosMonitor::queueTaskWithIdentifierSelectorObject(const std::string& identifier,
                                                                     const std::string& selector,
                                                                     GXAsyncTask::Operation operation,
                                                                     pf::Value object) {
    if (identifier.empty() || !operation) return;
    pf::Ref<GXAsyncTask> task;
    {
        std::lock_guard lock(_lock);
        if (_tasks.count(identifier)) return;
        task = GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(selector, pf::Ref<pf::Object>(this),
                                                                          std::move(operation), std::move(object),
                                                                          taskContext());
        task->setIdentifier(identifier);
        // The block must not own the monitor: the centre could then keep it alive through the
        // observer. The task's address is only compared, never dereferenced.
        pf::Weak<KRXInternetPhotosMonitor> weakThis(this);
        const GXAsyncTask* taskAddress = task.get();
        pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXTaskCompleteNotification, task.get(), nullptr, [weakThis, identifier, taskAddress](pf::Notification*) {
                if (pf::Ref<KRXInternetPhotosMonitor> monitor = weakThis.strongRef())
                    monitor->taskCompleted(identifier, taskAddress);
            });
        // Observer and entry are in place before run(), so even a task that finishes at once is
        // found and removed by taskCompleted().
        _tasks[identifier] = RunningTask{task, observer};
    }
    task->run();
}

void KRXInternetPhotosMonitor::taskCompleted(const std::string& identifier, const GXAsyncTask* task) {
    pf::Ref<pf::Object> observer;
    {
        std::lock_guard lock(_lock);
        auto found = _tasks.find(identifier);
        // A cancelled task's identifier may already serve a newer task.
        if (found == _tasks.end() || found->second.task.get() != task) return;
        // Copied out before the erase drops the table's reference, so the observer can be removed
        // from the centre after the lock is released.
        observer = found->second.observer;
        _tasks.erase(found);
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

// The entry goes before the task is cancelled, so a completion notice arriving from the cancel
// finds no matching entry and changes nothing. From then on hasTaskWithIdentifier() is false and
// the identifier can be queued again, even if the old operation has not yet returned.
void KRXInternetPhotosMonitor::cancelTaskWithIdentifier(const std::string& identifier) {
    RunningTask running;
    {
        std::lock_guard lock(_lock);
        auto found = _tasks.find(identifier);
        if (found == _tasks.end()) return;
        running = found->second;
        _tasks.erase(found);
    }
    running.task->cancel();
    pf::NotificationCenter::defaultCenter()->removeObserver(running.observer.get());
}

bool KRXInternetPhotosMonitor::hasTaskWithIdentifier(const std::string& identifier) const {
    std::lock_guard lock(_lock);
    return _tasks.count(identifier) != 0;
}

void KRXInternetPhotosMonitor::registerAccountForDataMonitoring(KRXInternetPhotosAccount* account) {
    registerObjectForDataMonitoring(account);
}

void KRXInternetPhotosMonitor::registerCollectionForDataMonitoring(pf::Object* collection) {
    registerObjectForDataMonitoring(collection);
}

// The list owns its objects until monitoring is cancelled, and a repeated registration is ignored.
// Only the step from zero objects to one registers the periodic task: registering A and then B
// does so for A alone.
void KRXInternetPhotosMonitor::registerObjectForDataMonitoring(pf::Object* object) {
    if (!object) return;
    bool first = false;
    {
        std::lock_guard lock(_lock);
        if (contains(_dataMonitoredObjects, object)) return;
        _dataMonitoredObjects.emplace_back(object);
        first = _dataMonitoredObjects.size() == 1;
    }
    if (!first) return;
    if (pf::Ref<KRXBackgroundTask> task = backgroundTask()) backgroundTaskManager()->registerBackgroundTask(task.get());
}

void KRXInternetPhotosMonitor::cancelDataMonitoringForAccount(KRXInternetPhotosAccount* account) {
    cancelDataMonitoringForObject(account);
}

void KRXInternetPhotosMonitor::cancelDataMonitoringForCollection(pf::Object* collection) {
    cancelDataMonitoringForObject(collection);
}

// Mirrors registration: the periodic task is unregistered only when the last object leaves. An
// object that is not listed returns early, so a repeated cancel does not unregister twice.
// backgroundTask() is asked again here, not remembered from registration.
void KRXInternetPhotosMonitor::cancelDataMonitoringForObject(pf::Object* object) {
    {
        std::lock_guard lock(_lock);
        auto found = std::find_if(_dataMonitoredObjects.begin(), _dataMonitoredObjects.end(),
                                  [&](const pf::Ref<pf::Object>& o) { return o.get() == object; });
        if (found == _dataMonitoredObjects.end()) return;
        _dataMonitoredObjects.erase(found);
        if (!_dataMonitoredObjects.empty()) return;
        _dataMonitoredObjects.shrink_to_fit();
    }
    if (pf::Ref<KRXBackgroundTask> task = backgroundTask()) backgroundTaskManager()->unregisterBackgroundTask(task.get());
}

std::vector<pf::Ref<pf::Object>> KRXInternetPhotosMonitor::dataMonitoredObjects() const {
    std::lock_guard lock(_lock);
    return _dataMonitoredObjects;
}

void KRXInternetPhotosMonitor::addOneTimeDataMonitoredObject(pf::Object* object) {
    if (!object) return;
    std::lock_guard lock(_lock);
    // A periodically refreshed object needs no extra load, and a waiting one is not queued twice.
    if (contains(_dataMonitoredObjects, object) || contains(_oneTimeDataMonitoredObjects, object)) return;
    _oneTimeDataMonitoredObjects.emplace_back(object);
}

std::vector<pf::Ref<pf::Object>> KRXInternetPhotosMonitor::oneTimeDataMonitoredObjects() const {
    std::lock_guard lock(_lock);
    return _oneTimeDataMonitoredObjects;
}

// Refreshes every registered object, then at most kOneTimeObjectsPerPass waiting ones, oldest
// first. With 250 waiting and none added, three passes take 100, 100 and 50. Both loops run over
// copies with the lock released, so a load may register or cancel objects without upsetting the
// iteration.
void KRXInternetPhotosMonitor::performDataMonitoring() {
    // Keeps the monitor alive should a load release the last other reference to it.
    pf::Ref<KRXInternetPhotosMonitor> protectedThis(this);
    for (const pf::Ref<pf::Object>& object : dataMonitoredObjects()) {
        if (auto* account = dynamic_cast<KRXInternetPhotosAccount*>(object.get())) loadMediaForAccount(account);
        else loadAssetsForCollection(object.get());
    }

    std::vector<pf::Ref<pf::Object>> oneTime = oneTimeDataMonitoredObjects();
    if (oneTime.size() > kOneTimeObjectsPerPass) oneTime.resize(kOneTimeObjectsPerPass);
    for (const pf::Ref<pf::Object>& object : oneTime) {
        // Other kinds of object get no load here but still leave the list below, as do collections
        // whose load did not start.
        if (dynamic_cast<KRXInternetPhotosCollection*>(object.get())) loadAssetsForCollection(object.get());
    }
    std::lock_guard lock(_lock);
    auto& pending = _oneTimeDataMonitoredObjects;
    // Removes by identity, not by cutting off the first entries, since the list may have changed
    // during the loads. Objects added meanwhile stay for the next pass.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const pf::Ref<pf::Object>& o) { return contains(oneTime, o.get()); }),
                  pending.end());
    if (pending.empty()) pending.shrink_to_fit();
}

// Delegates are held weakly, so registering does not keep one alive. A destroyed delegate counts
// as an empty slot, which the next caller fills.
void KRXInternetPhotosMonitor::registerUpdateDelegate(pf::Object* delegate) {
    if (!delegate) return;
    std::lock_guard lock(_lock);
    pf::Ref<pf::Object> current = _updateDelegate.strongRef();
    if (!current) {
        _updateDelegate = pf::Weak<pf::Object>(delegate);
        return;
    }
    if (current.get() == delegate) return;
    // Asking again moves a waiting delegate to the back and never lists it twice.
    eraseWeak(_candidateUpdateDelegates, delegate);
    _candidateUpdateDelegates.emplace_back(delegate);
}

void KRXInternetPhotosMonitor::unregisterUpdateDelegate(pf::Object* delegate) {
    std::lock_guard lock(_lock);
    if (_updateDelegate.strongRef().get() == delegate) _updateDelegate = pf::Weak<pf::Object>();
    eraseWeak(_candidateUpdateDelegates, delegate);
}

// Joins the candidates even when the main slot is empty, so it serves only while no main delegate
// lives.
void KRXInternetPhotosMonitor::registerTemporaryUpdateDelegate(pf::Object* delegate) {
    if (!delegate) return;
    std::lock_guard lock(_lock);
    eraseWeak(_candidateUpdateDelegates, delegate);
    _candidateUpdateDelegates.emplace_back(delegate);
}

void KRXInternetPhotosMonitor::unregisterTemporaryUpdateDelegate(pf::Object* delegate) {
    std::lock_guard lock(_lock);
    eraseWeak(_candidateUpdateDelegates, delegate);
}

pf::Ref<pf::Object> KRXInternetPhotosMonitor::currentUpdateDelegate() {
    std::lock_guard lock(_lock);
    return currentUpdateDelegateLocked();
}

// The caller must hold the lock. A candidate answers from its place in the list and is not moved
// into the main slot.
pf::Ref<pf::Object> KRXInternetPhotosMonitor::currentUpdateDelegateLocked() {
    if (pf::Ref<pf::Object> delegate = _updateDelegate.strongRef()) return delegate;
    for (const pf::Weak<pf::Object>& candidate : _candidateUpdateDelegates)
        if (pf::Ref<pf::Object> held = candidate.strongRef()) return held;
    return nullptr;
}

void KRXInternetPhotosMonitor::invokeUpdateDelegateForObjectUpdateData(pf::Object* object, const pf::Value& updateData) {
    pf::Ref<pf::Object> delegate = currentUpdateDelegate();
    // The strong reference keeps the delegate alive through the call. With no delegate, or one
    // that does not implement the interface, the update is dropped.
    if (auto* handler = dynamic_cast<KRXInternetPhotosUpdateDelegate*>(delegate.get()))
        handler->handleDataUpdateUpdateData(object, updateData);
}

// Duplicates are kept: an identifier registered twice is notified twice and must be unregistered
// twice, as each removal takes out one entry. Collection listeners follow the same rule.
void KRXInternetPhotosMonitor::registerAccountListenerWithID(const std::string& identifier) {
    std::lock_guard lock(_lock);
    _accountListeners.push_back(identifier);
}

void KRXInternetPhotosMonitor::unregisterAccountListenerWithID(const std::string& identifier) {
    std::lock_guard lock(_lock);
    auto found = std::find(_accountListeners.begin(), _accountListeners.end(), identifier);
    if (found != _accountListeners.end()) _accountListeners.erase(found);
    if (_accountListeners.empty()) _accountListeners.shrink_to_fit();
}

void KRXInternetPhotosMonitor::registerCollectionListenerWithID(const std::string& identifier) {
    std::lock_guard lock(_lock);
    _collectionListeners.push_back(identifier);
}

void KRXInternetPhotosMonitor::unregisterCollectionListenerWithID(const std::string& identifier) {
    std::lock_guard lock(_lock);
    auto found = std::find(_collectionListeners.begin(), _collectionListeners.end(), identifier);
    if (found != _collectionListeners.end()) _collectionListeners.erase(found);
    if (_collectionListeners.empty()) _collectionListeners.shrink_to_fit();
}

void KRXInternetPhotosMonitor::notifyAccountListenersOfChangeToObject(pf::Object* object) {
    std::vector<std::string> listeners;
    {
        std::lock_guard lock(_lock);
        // Copied so that no lock is held while posting. A worker waits there for the main thread,
        // and a listener on that thread calling into the monitor would otherwise block on this
        // lock and neither could go on.
        listeners = _accountListeners;
    }
    notifyListeners(listeners, KRXInternetPhotosMonitorAccountListenerNotification, object);
}

void KRXInternetPhotosMonitor::notifyCollectionListenersOfChangeToObject(pf::Object* object) {
    std::vector<std::string> listeners;
    {
        std::lock_guard lock(_lock);
        listeners = _collectionListeners;
    }
    notifyListeners(listeners, KRXInternetPhotosMonitorCollectionListenerNotification, object);
}

void KRXInternetPhotosMonitor::notifyListeners(const std::vector<std::string>& listeners, const char* name,
                                               pf::Object* object) {
    // The delegate has applied the change itself already.
    std::string delegateID;
    pf::Ref<pf::Object> delegate = currentUpdateDelegate();
    if (auto* handler = dynamic_cast<KRXInternetPhotosUpdateDelegate*>(delegate.get())) delegateID = handler->uniqueID();
    // Latest registration first: with listeners A, B, C and B as the delegate's identifier, C is
    // notified, then A.
    for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener) {
        if (*listener == delegateID) continue;
        pf::Value info = pf::Value::dictionary();
        info.setObjectForKey(*listener, KRXInternetPhotosMonitorListenerID);
        // For a null object the key is left out, so receivers must cope with its absence.
        if (object) info.setObjectForKey(pf::Value(pf::Ref<pf::Object>(object)), KRXInternetPhotosMonitorListenerModifiedObject);
        postUpdateNotificationOnMainThread(pf::make<pf::Notification>(name, pf::Ref<pf::Object>(this), std::move(info)));
    }
}

void KRXInternetPhotosMonitor::postUpdateNotification(const pf::Ref<pf::Notification>& notification) {
    if (notification) pf::NotificationCenter::defaultCenter()->postNotification(notification);
}

// The caller must not hold a lock that the main thread may need, because off the main thread this
// blocks until the observers have run.
void KRXInternetPhotosMonitor::postUpdateNotificationOnMainThread(const pf::Ref<pf::Notification>& notification) {
    if (!notification) return;
    // Waiting here for a block queued to this same thread would never end, so the main thread
    // posts directly.
    if (pf::Thread::isMainThread()) {
        postUpdateNotification(notification);
        return;
    }
    struct Delivery {
        std::mutex mutex;
        std::condition_variable done;
        bool delivered = false;
    };
    // Shared because the waiting thread may return while the main thread is still finishing
    // notify_all() or unlocking; a local object could be destroyed under it.
    auto delivery = std::make_shared<Delivery>();
    pf::Ref<KRXInternetPhotosMonitor> protectedThis(this);
    pf::RunLoop::performOnMainThread([protectedThis, notification, delivery] {
        protectedThis->postUpdateNotification(notification);
        std::lock_guard lock(delivery->mutex);
        delivery->delivered = true;
        delivery->done.notify_all();
    });
    std::unique_lock lock(delivery->mutex);
    // The flag covers a block that ran before the wait began, whose notify would be missed, and
    // spurious wake-ups.
    delivery->done.wait(lock, [&] { return delivery->delivered; });
}
