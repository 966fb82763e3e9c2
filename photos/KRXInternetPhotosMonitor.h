#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXAsyncTask.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXAsyncTaskContext;
class KRXBackgroundTask;
class KRXBackgroundTaskManager;
class KRXInternetPhotosAccount;
class KRXInternetPhotosCollection;
namespace pf {
class Notification;
}

// Notifications of the monitor, posted on the default centre.
inline constexpr const char* KRXInternetPhotosMonitorNewAccount = "KRXInternetPhotosMonitorNewAccount";
inline constexpr const char* KRXInternetPhotosMonitorAccountRemoved = "KRXInternetPhotosMonitorAccountRemoved";
inline constexpr const char* KRXInternetPhotosMonitorAccountLoaded = "KRXInternetPhotosMonitorAccountLoaded";
inline constexpr const char* KRXInternetPhotosMonitorSearchComplete = "KRXInternetPhotosMonitorSearchComplete";
inline constexpr const char* KRXInternetPhotosMonitorNewSavedSearch = "KRXInternetPhotosMonitorNewSavedSearch";
inline constexpr const char* KRXInternetPhotosMonitorSearchTermRemoved = "KRXInternetPhotosMonitorSearchTermRemoved";
inline constexpr const char* KRXInternetPhotosMonitorAccountListenerNotification =
    "KRXInternetPhotosMonitorAccountListenerNotification";
inline constexpr const char* KRXInternetPhotosMonitorCollectionListenerNotification =
    "KRXInternetPhotosMonitorCollectionListenerNotification";

// User-info keys of those notifications.
inline constexpr const char* KRXInternetPhotosMonitorNewAccountKey = "KRXInternetPhotosMonitorNewAccountKey";
inline constexpr const char* KRXInternetPhotosMonitorAccountName = "KRXInternetPhotosMonitorAccountName";
inline constexpr const char* KRXInternetPhotosMonitorSearchResults = "KRXInternetPhotosMonitorSearchResults";
inline constexpr const char* KRXInternetPhotosMonitorSearchTerm = "KRXInternetPhotosMonitorSearchTerm";
inline constexpr const char* KRXInternetPhotosMonitorListenerModifiedObject =
    "KRXInternetPhotosMonitorListenerModifiedObject";
// A notification's sender is an object, so notifications about a string (a listener, a user name)
// come from the monitor and carry the string under this key.
inline constexpr const char* KRXInternetPhotosMonitorListenerID = "KRXInternetPhotosMonitorListenerID";

// Keys of the update data a load hands to the update delegate.
inline constexpr const char* KRXInternetPhotosMonitorAccountID = "KRXInternetPhotosMonitorAccountID";
inline constexpr const char* KRXInternetPhotosMonitorDisplayName = "KRXInternetPhotosMonitorDisplayName";
inline constexpr const char* KRXInternetPhotosMonitorAccountIconPath = "KRXInternetPhotosMonitorAccountIconPath";
// Spelled so: the key is shared with stored data and other components.
inline constexpr const char* KRXInternetPhotosMonitortMediaCollections = "KRXInternetPhotosMonitortMediaCollections";
inline constexpr const char* KRXInternetPhotosMonitorLastModifiedCollection =
    "KRXInternetPhotosMonitorLastModifiedCollection";
inline constexpr const char* KRXInternetPhotosMonitorMediaAssets = "KRXInternetPhotosMonitorMediaAssets";
inline constexpr const char* KRXInternetPhotosMonitorSubAccounts = "KRXInternetPhotosMonitorSubAccounts";
inline constexpr const char* KRXInternetPhotosMonitorLastCheckedDate = "KRXInternetPhotosMonitorLastCheckedDate";
inline constexpr const char* KRXInternetPhotosMonitorImageSizeThumb = "KRXInternetPhotosMonitorImageSizeThumb";
inline constexpr const char* KRXInternetPhotosMonitorImageSizeCoverArt = "KRXInternetPhotosMonitorImageSizeCoverArt";
inline constexpr const char* KRXInternetPhotosMonitorImageSizeFull = "KRXInternetPhotosMonitorImageSizeFull";
inline constexpr const char* KRXInternetPhotosMonitorImageAccountIcon = "KRXInternetPhotosMonitorImageAccountIcon";
// A change record's kind: 0 a new item, 2 an item that is gone.
inline constexpr const char* KRXInternetPhotosMonitorUpdateType = "KRXInternetPhotosMonitorUpdateType";
inline constexpr int64_t KRXInternetPhotosMonitorUpdateTypeNew = 0;
inline constexpr int64_t KRXInternetPhotosMonitorUpdateTypeGone = 2;

// What the monitor hands load results to, on the worker thread that finished the load.
class KRXInternetPhotosUpdateDelegate {
public:
    // The update data may be null or empty.
    virtual void handleDataUpdateUpdateData(pf::Object* object, const pf::Value& updateData) = 0;
    // Its listener identifier.
    virtual std::string uniqueID() const = 0;

protected:
    ~KRXInternetPhotosUpdateDelegate() = default;
};

// The service-neutral monitor of internet photo sources: runs loads as background tasks (one per
// identifier at a time), refreshes registered accounts and collections periodically, hands load
// results to one update delegate and tells listeners what changed. A subclass supplies the loads,
// the task context and the periodic task. Any thread: every field is guarded by the monitor's
// lock, and delegates, loads and notifications are called with it released.
class KRXInternetPhotosMonitor : public pf::Object {
public:
    static constexpr size_t kOneTimeObjectsPerPass = 100;

    // The loads a subclass runs; the base does nothing.
    virtual void removeAccountWithName(const std::string& name) { (void)name; }
    virtual void loadAccountWithName(const std::string& name) { (void)name; }
    virtual void cancelLoadAccountWithName(const std::string& name) { (void)name; }
    virtual void loadMediaForAccount(KRXInternetPhotosAccount* account) { (void)account; }
    virtual void cancelLoadMediaForAccount(KRXInternetPhotosAccount* account) { (void)account; }
    virtual void loadSubAccountsForAccount(KRXInternetPhotosAccount* account) { (void)account; }
    virtual void cancelLoadSubAccountsForAccount(KRXInternetPhotosAccount* account) { (void)account; }
    virtual void loadAccountIconForAccount(KRXInternetPhotosAccount* account) { (void)account; }
    virtual void cancelLoadAccountIconForAccount(KRXInternetPhotosAccount* account) { (void)account; }
    // Whether a load started.
    virtual bool loadAssetsForCollection(pf::Object* collection) {
        (void)collection;
        return false;
    }
    virtual void cancelLoadAssetsForCollection(pf::Object* collection) { (void)collection; }
    virtual void loadThumbnailImageForAsset(pf::Object* asset) { (void)asset; }
    virtual void loadCoverArtImageForAsset(pf::Object* asset) { (void)asset; }
    virtual void loadFullSizeImageForAsset(pf::Object* asset) { (void)asset; }
    virtual void cancelLoadThumbnailImageForAsset(pf::Object* asset) { (void)asset; }
    virtual void cancelLoadCoverArtImageForAsset(pf::Object* asset) { (void)asset; }
    virtual void cancelLoadFullSizeImageForAsset(pf::Object* asset) { (void)asset; }
    virtual pf::Ref<GXAsyncTaskContext> taskContext() const;
    virtual pf::Ref<KRXBackgroundTask> backgroundTask() const;

    // Runs `operation` with `object` as a task of the monitor, unless a task of that identifier
    // is running: the request is then merged into it. An empty identifier does nothing.
    void queueTaskWithIdentifierSelectorObject(const std::string& identifier, const std::string& selector,
                                               GXAsyncTask::Operation operation, pf::Value object);
    void cancelTaskWithIdentifier(const std::string& identifier);
    bool hasTaskWithIdentifier(const std::string& identifier) const;

    void registerAccountForDataMonitoring(KRXInternetPhotosAccount* account);
    virtual void registerCollectionForDataMonitoring(pf::Object* collection);
    void cancelDataMonitoringForAccount(KRXInternetPhotosAccount* account);
    void cancelDataMonitoringForCollection(pf::Object* collection);
    std::vector<pf::Ref<pf::Object>> dataMonitoredObjects() const;
    void addOneTimeDataMonitoredObject(pf::Object* object);
    std::vector<pf::Ref<pf::Object>> oneTimeDataMonitoredObjects() const;
    // One refresh pass, run by the periodic task.
    void performDataMonitoring();

    // The first delegate stays until it unregisters or goes; later askers wait as candidates and
    // the first remaining one takes over.
    void registerUpdateDelegate(pf::Object* delegate);
    void unregisterUpdateDelegate(pf::Object* delegate);
    void registerTemporaryUpdateDelegate(pf::Object* delegate);
    void unregisterTemporaryUpdateDelegate(pf::Object* delegate);
    pf::Ref<pf::Object> currentUpdateDelegate();
    void invokeUpdateDelegateForObjectUpdateData(pf::Object* object, const pf::Value& updateData);

    void registerAccountListenerWithID(const std::string& identifier);
    void unregisterAccountListenerWithID(const std::string& identifier);
    void registerCollectionListenerWithID(const std::string& identifier);
    void unregisterCollectionListenerWithID(const std::string& identifier);
    void notifyAccountListenersOfChangeToObject(pf::Object* object);
    void notifyCollectionListenersOfChangeToObject(pf::Object* object);

    // Posts on the default centre from the calling thread.
    void postUpdateNotification(const pf::Ref<pf::Notification>& notification);
    // Posts on the main thread, waiting until it has been delivered (at once on the main thread).
    void postUpdateNotificationOnMainThread(const pf::Ref<pf::Notification>& notification);

protected:
    KRXInternetPhotosMonitor();
    ~KRXInternetPhotosMonitor() override;
    // Where the periodic task is registered; tests give their own.
    virtual pf::Ref<KRXBackgroundTaskManager> backgroundTaskManager() const;

private:
    void registerObjectForDataMonitoring(pf::Object* object);
    void cancelDataMonitoringForObject(pf::Object* object);
    void taskCompleted(const std::string& identifier, const GXAsyncTask* task);
    void notifyListeners(const std::vector<std::string>& listeners, const char* name, pf::Object* object);
    pf::Ref<pf::Object> currentUpdateDelegateLocked();

    mutable std::recursive_mutex _lock;
    struct RunningTask {
        pf::Ref<GXAsyncTask> task;
        pf::Ref<pf::Object> observer;
    };
    std::map<std::string, RunningTask> _tasks;
    std::vector<pf::Ref<pf::Object>> _dataMonitoredObjects;
    std::vector<pf::Ref<pf::Object>> _oneTimeDataMonitoredObjects;
    pf::Weak<pf::Object> _updateDelegate;
    // Temporary delegates and askers that came while a delegate was set, in order.
    std::vector<pf::Weak<pf::Object>> _candidateUpdateDelegates;
    std::vector<std::string> _accountListeners;
    std::vector<std::string> _collectionListeners;
};
