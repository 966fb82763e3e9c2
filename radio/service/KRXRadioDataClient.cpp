/*
 * Connects the radio to its service, keeps the local radio model in step with the server and
 * routes the app's radio queries to their handlers. A connection passes the parental and account
 * checks, waits for the URL bag if needed, then runs a first sync whose result decides between
 * connected and failed. Both outcomes go through connectionCompletedWithStatus, and a failure runs
 * the same teardown as a disconnect. Later syncs come from update notifications, push messages and
 * one periodic task. The account's opt-in flag must be cleared before disconnecting, since
 * teardown reads it to decide whether the local data is deleted.
 */
#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLMRSPushNotificationRegistrar.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/services/KRXURLImageLoader.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/services/StringKRXAdditions.h"
#include "platform/store/QVAccount.h"
#include "merchants/KRXRadioKeyBagInterface.h"
#include "radio/KRXRadioScreenSaverInterstitials.h"
#include "radio/service/KRXRadioAdSlot.h"
#include "radio/service/KRXRadioDataClientInterface.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioPlayEvent.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioSyncRequest.h"
#include "radio/service/KRXRadioVisualEngagementController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <mutex>

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
constexpr double kDefaultAutoSyncInterval = 172800;  // two days
// Seconds that concreteDataClientConnect waits for the URL bag before it fails the connection.
constexpr double kBagWaitLimit = 60;
constexpr const char* kRadioDataClientErrorDomain = "KRXRadioDataClient";
constexpr int64_t kUnsupportedQueryError = 501;
constexpr int kPeriodicTaskType = 1;

// The merchant coordinator reads the radio's bag through this.
class KeyBag final : public KRXRadioKeyBagInterface {
public:
    // Reads the bag anew on each call, so the coordinator sees a bag that was loaded after this
    // object was installed.
    pf::Value radioKeyBagDict() override { return KRXRadioDataClient::radioKeyBagDict(); }
};

// A bag value counts only when it is a number.
std::optional<pf::Value> bagNumber(const char* key) {
    // A value of another type, such as the text "30", is treated like a missing one, so the
    // callers below fall back to their defaults instead of using a converted value.
    pf::Value value = KRXRadioDataClient::radioKeyBagDict()[key];
    if (!value.isNumber()) return std::nullopt;
    return value;
}

double bagSeconds(const char* key, double fallback) {
    // Read as an integer and then widened, so bag times are whole seconds.
    std::optional<pf::Value> value = bagNumber(key);
    return value ? double(value->intValue()) : fallback;
}

pf::Ref<QVAccount> activeAccount() { return KRXStoreAccountManager::sharedInstance()->activeAccount(); }

// The log lines tell only whether there is an account, not which one.
std::string accountText(const pf::Ref<QVAccount>& account) { return account ? "<account>" : "(null)"; }

// The periodic task is one per process; its block syncs the client that registered it last.
std::mutex periodicMutex;
// Weak, because the task is never destroyed and a strong reference would keep its last client
// alive with it. Read and written under periodicMutex.
pf::Weak<KRXRadioDataClient> periodicClient;

}  // namespace

// Makes the task on the first call and hands out the same one afterwards, so that registering and
// unregistering name the same object. The interval is read at that first call; a bag value that
// arrives later does not change the task.
pf::Ref<KRXBackgroundTask> KRXRadioDataClient::_periodicSyncTask() {
    static pf::Ref<KRXBackgroundTask>& task = pf::neverDestroyed([] {
        double interval = KRXRadioDataClient::autoSyncInterval();
        auto made = pf::make<KRXBackgroundTask>(kPeriodicTaskType, interval, interval, false);
        made->setPerformBlock([](KRXBackgroundTask*) {
            pf::Ref<KRXRadioDataClient> client;
            {
                // The lock covers only the copy of the reference. The sync starts outside it, so
                // _startPeriodicSyncTask is not held up by a running block.
                std::lock_guard lock(periodicMutex);
                client = periodicClient.strongRef();
            }
            // The task can run after its client has gone or lost its connection; a sync is started
            // only for a client that is connected at this moment.
            if (!client || client->status() != kKRXDataClientStatusConnected) return false;
            auto request = pf::make<KRXRadioSyncRequest>(client);
            uint64_t version = client->radioModel() ? client->radioModel()->globalVersion() : 0;
            _KRXLog(5, kLog, "Radio client auto sync started with global version [%llu].", (unsigned long long)version);
            request->setIsAutomaticUpdate(true);
            request->startWithCompletionHandler([](uint64_t finished, bool, const pf::Ref<pf::Error>& error) {
                _KRXLog(5, kLog, "Radio client auto sync finished with global version [%llu] Error [%@].",
                        (unsigned long long)finished, error);
            });
            // Counts this run as the latest sync, so an update request that carries a minimum
            // interval is measured from here as well.
            client->noteSyncStarted();
            return false;
        });
        return made;
    }());
    return task;
}


// ---- Creation -------------------------------------------------------------------------------

pf::Ref<KRXRadioDataClient> KRXRadioDataClient::radioDataClient() {
    auto server = KRXDataServer::defaultServer();
    if (auto existing = pf::dynamicCast<KRXRadioDataClient>(server->dataClientOfType(kKRXDataClientTypeRadio)))
        return existing;
    static std::once_flag once;
    static pf::Ref<KRXRadioDataClient>& shared = pf::neverDestroyed<KRXRadioDataClient>();
    std::call_once(once, [&] {
        shared = pf::make<KRXRadioDataClient>();
        server->registerDataClient(shared);
        GXTextEntryHistory::sharedInstance()->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
            kKRXRadioTextEntryClientIdentifier, {"search"}, 0);
        // A double a test installed stays until the test removes it.
        if (!KRXRadioDataClientInterface::radioDataClient()) KRXRadioDataClientInterface::setRadioDataClient(shared);
        // As with the data client interface, a key bag that is already installed is left in place.
        if (!KRXRadioKeyBagInterface::shared()) KRXRadioKeyBagInterface::setShared(keyBag());
        KRXRadioScreenSaverInterstitials::installMaker();
    });
    return shared;
}

KRXRadioDataClient::KRXRadioDataClient()
    : KRXDataClient("Merrow Radio", kKRXDataClientTypeRadio),
      _metricsController(KRXRadioMetricsController::make()),
      _visualEngagementController(KRXRadioVisualEngagementController::make()) {
    // Taken before the observers are added, so that the first parental control notification is
    // compared with a real starting value and purges cached tracks only if the answer has changed.
    _explicitContentWasAllowed = isExplicitContentAllowed();
    _skipLimiter = pf::make<KRXRadioSkipLimiter>(pf::Ref<KRXRadioDataClient>(this));
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_radioModelUpdated, RadioModelDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_lumoraAccountActivity,
                                          kKRXStoreAccountActivityNotification, KRXStoreAccountManager::sharedInstance().get());
    // Bound to this object as sender: only update requests posted for this client reach
    // _syncToServer. The push task further down posts its request in just this way.
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_syncToServer, kKRXDataClientUpdateRequestNotification, this);
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_parentalControlAccessChanged,
                                          GXParentalControlAppliancesAccessChanged, nullptr);
    // This observer serves to retry the connection when the network returns. It is dropped at the
    // first success, and _observingInternet records whether it is still in place.
    center->addObserverSelectorNameObject(this, &KRXRadioDataClient::_internetAvailabilityChanged,
                                          pf::kNetworkAvailabilityChangedNotification, nullptr);
    _observingInternet = true;
}

// Undoes what may still be registered under this object. The periodic task needs no step here: its
// block holds the client weakly and does nothing once the client has gone.
KRXRadioDataClient::~KRXRadioDataClient() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _stopWaitingForBag();
    if (_radioPushNotificationTask) KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_radioPushNotificationTask.get());
    KRXPushNotificationServer::sharedInstance()->removeListener(this);
    if (_playbackItemsQuery) _playbackItemsQuery->cancelProcessing();
    if (auto timer = _jinglePlayEventsFlushTimer.strongRef()) timer->invalidate();
}

// ---- Settings -------------------------------------------------------------------------------

KRXRadioKeyBagInterface* KRXRadioDataClient::keyBag() {
    // A function static, so the pointer stays valid after the call and callers do not own it.
    static KeyBag bag;
    return &bag;
}

// Yields a null value both when the bag has no radio entry and when the entry is not a dictionary.
// An isNull test on the result therefore means that there are no usable radio settings yet, which
// is what the connecting code waits on.
pf::Value KRXRadioDataClient::radioKeyBagDict() {
    pf::Value radio = KRXStoreURLBag::sharedInstance()->valueForKey("radio");
    return radio.isDictionary() ? radio : pf::Value();
}

double KRXRadioDataClient::serverDurationToCountAsPlayed() const {
    return bagSeconds("min-duration-to-count-as-played-in-seconds", 0);
}
// The fallback of 480 seconds is eight minutes.
double KRXRadioDataClient::dismissDialogTime() const { return bagSeconds("dialog-dismiss-timeout-in-seconds", 480); }
double KRXRadioDataClient::playerIdlePlayingStopTime() const { return _idleTimeForKey("idle-play-timeout-in-seconds"); }
double KRXRadioDataClient::playerPausedStopTime() const { return _idleTimeForKey("paused-playback-timeout-in-seconds"); }
double KRXRadioDataClient::thresholdDuration() const { return bagSeconds("duration-threshold-in-seconds", 0); }

uint64_t KRXRadioDataClient::maxGetTracksRetryCount() const {
    std::optional<pf::Value> value = bagNumber("max-get-tracks-retry-count");
    // One retry when the bag gives no number.
    return value ? uint64_t(value->intValue()) : 1;
}

// The bag says whether to show the toggle and this method whether to hide it, hence the negation:
// 1 in the bag gives false, 0 gives true. With no number there the controls stay visible.
bool KRXRadioDataClient::shouldHideExplicitContentControls() const {
    std::optional<pf::Value> value = bagNumber("show-explicit-toggle");
    return value ? !value->boolValue() : false;
}

double KRXRadioDataClient::autoSyncInterval() {
    std::optional<pf::Value> value = bagNumber("auto-sync-interval-in-seconds");
    // Zero counts as missing, since it would leave no time between syncs. A bag value of 3600
    // gives 3600 seconds; 0 or no number gives 172800.
    if (!value || value->intValue() == 0) return kDefaultAutoSyncInterval;
    return double(value->intValue());
}

// Both playback time-outs come through here with their own bag keys, but on an internal build one
// preference replaces either of them. With 1800 in the bag and 30 in the preference, an internal
// build gets 30 and other builds get 1800. Without either value the result is 0.
double KRXRadioDataClient::_idleTimeForKey(const char* key) const {
    double seconds = bagSeconds(key, 0);
    if (KRXSettingsFacade::sharedInstance()->runningAnInternalBuild()) {
        pf::Value override = sharedDorvanePreferences()->objectForKey("KRXRadioPlaybackTimeoutInSeconds");
        if (override.isNumber()) seconds = double(int(override.intValue()));
    }
    return seconds;
}

// Two gates that must both agree. When parental controls are on, a nonzero mode for songs settles
// the answer as no; only otherwise does the user's own radio setting decide.
bool KRXRadioDataClient::isExplicitContentAllowed() const {
    if (auto* parental = GXParentalControlManagerInterface::shared(); parental && parental->accessControlEnabled()) {
        if (parental->explicitAccessModeForMediaType("song") != 0) return false;
    }
    return KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed();
}

// Mode 1 alone counts as restricted, and only while parental controls are switched on. Connecting
// checks this first, and a change to it ends a running connection.
bool KRXRadioDataClient::_parentalAccessRestricted() const {
    auto* parental = GXParentalControlManagerInterface::shared();
    return parental && parental->accessControlEnabled() && parental->accessModeForMerchantIdentifier("quenby") == 1;
}

// ---- The data client ------------------------------------------------------------------------

bool KRXRadioDataClient::supportsProperty(const std::string& property) const {
    return property != kKRXDataPropertyIsMediaAvailable;
}

// Lists the same query types that executeQueryWithCompletionQueueCompletionHandler has handlers
// for. Keep the two in step: a type added only to the switch there would still be reported here as
// not handled asynchronously.
bool KRXRadioDataClient::processQueryAsync(KRXDataQuery* query) const {
    switch (query->queryType()) {
    case kKRXDataQueryTypeItems:
    case kKRXDataQueryTypeCollections:
    case kKRXDataQueryTypePlaylists:
    case kKRXRadioQueryTypeAddStation:
    case kKRXRadioQueryTypeDelete:
    case kKRXRadioQueryTypeUpdate:
        return true;
    default:
        return false;
    }
}

void KRXRadioDataClient::executeQueryWithCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                          const Handler& handler) {
    pf::Ref<KRXRadioDataClient> self(this);
    // The choice of handler and the handler's start happen on the main thread, whatever thread the
    // caller is on. The block holds the client strongly, so it cannot go away before the query has
    // been passed on; the completion queue is only handed along.
    KRXPerformBlockOnMainThread([self, query, queue, handler] {
        switch (query->queryType()) {
        case kKRXDataQueryTypeItems:
            self->handleItemQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        case kKRXDataQueryTypeCollections:
        case kKRXDataQueryTypePlaylists:
            self->handleStationsQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        case kKRXRadioQueryTypeAddStation:
            self->handleAddStationQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        case kKRXRadioQueryTypeDelete:
            self->handleDeleteQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        case kKRXRadioQueryTypeUpdate: {
            // Station sorting and other station updates share one query type. A query filter on
            // the sort order property is what tells them apart; a query without one goes to the
            // general update handler.
            bool sort = false;
            for (const auto& filter : query->dataQueryFilters())
                if (filter->isQueryFilter() && filter->property() == kKRXDataPropertyStationsSortOrder) sort = true;
            if (sort)
                self->handleStationsSortQueryCompletionQueueCompletionHandler(query, queue, handler);
            else
                self->handleUpdateQueryCompletionQueueCompletionHandler(query, queue, handler);
            break;
        }
        default:
            // A remote app may ask anything of the library it sees (a group's artwork among
            // them): a query the radio cannot answer still gets its answer, a failure.
            query->setError(pf::Error::withDescription(kRadioDataClientErrorDomain, kUnsupportedQueryError,
                                                       pf::format("The radio answers no query of type %d.", int(query->queryType()))));
            self->_completeQueryWithStatusQueueCompletionHandler(query, kKRXDataQueryStatusFailed, queue, handler);
            break;
        }
    });
}

// Builds the cache key for an object's artwork. An identifier wins: identifier 42 gives
// "Radio_42", whatever the artwork address is. Without one the address itself, made fit for a file
// name, is the key, and with neither there is no key at all.
std::optional<std::string> KRXRadioDataClient::imageKeyForObject(const KRXDataObject& object) const {
    pf::Value identifier = object.valueForProperty(kKRXDataPropertyID);
    if (!identifier.isNull()) return pf::format("Radio_%@", identifier);
    std::string artwork = object.valueForProperty(kKRXDataPropertyArtworkURL).stringValue();
    if (artwork.empty()) return std::nullopt;
    // Drops the download key and all that follows it, so one picture fetched with different keys
    // maps to one entry: "a.png?downloadKey=x" and "a.png?downloadKey=y" both become "a.png".
    if (size_t cut = artwork.find("?downloadKey="); cut != std::string::npos) artwork.resize(cut);
    return krx_filenameSafeString(artwork);
}

// The token returned belongs to the shared URL image loader. To stop the load, pass it to
// cancelLoad, which goes to the same loader.
pf::Ref<pf::Object> KRXRadioDataClient::loadImageForObjectSizeCropCompletionHandler(const KRXDataObject& object,
                                                                                    pf::Size size, bool crop,
                                                                                    KRXImageLoadCompletion handler) {
    pf::URL url = pf::URL::URLWithString(object.valueForProperty(kKRXDataPropertyArtworkURL).stringValue());
    return KRXURLImageLoader::sharedInstance()->loadImageForObjectSizeCropCompletionHandler(url, size, crop, std::move(handler));
}

void KRXRadioDataClient::cancelLoad(const pf::Ref<pf::Object>& token) { KRXURLImageLoader::sharedInstance()->cancelLoad(token); }

// ---- Connecting -----------------------------------------------------------------------------

void KRXRadioDataClient::concreteDataClientConnect() {
    if (_parentalAccessRestricted()) {
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    pf::Ref<QVAccount> account = activeAccount();
    if (!account) {
        _KRXLog(5, kLog, "Radio client requested to connect without an account, setting the status to disconnected.");
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    // Only an opted-in account is worth waiting for. Without the opt-in the code falls through to
    // _initRadioClient, which fails the connection at once instead of after the wait.
    if (account->hasOptedInToLumoraRadio() && radioKeyBagDict().isNull()) {
        _KRXLog(5, kLog, "Requested to connect, but the URL Bag is not valid waiting for it to be loaded.");
        // Clears an earlier wait first, so that a repeated connect does not leave two observers or
        // two timers behind.
        _stopWaitingForBag();
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &KRXRadioDataClient::_urlBagLoaded,
                                                                              KRXURLBagDidLoadNotification, nullptr);
        // A bag that never comes must not hold the connection open for good.
        pf::Weak<KRXRadioDataClient> weakThis(this);
        _bagWaitTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kBagWaitLimit, false, [weakThis](pf::Timer*) {
            auto self = weakThis.strongRef();
            if (!self) return;
            // Ends the wait before looking at the status. If the client has left the connecting
            // state in the meantime there is nothing to fail, but the observer must still go.
            self->_stopWaitingForBag();
            if (self->status() != kKRXDataClientStatusConnecting) return;
            _KRXLog(3, kLog, "Radio client stopped waiting for the URL bag.");
            self->connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        });
        return;
    }
    bool initialized = _initRadioClient();
    _KRXLog(5, kLog, "Radio client initialized [%d] in connect.", int(initialized));
}

// Ends both halves of the wait, the observer and the timer. It may be called when no wait is
// running, as the destructor and each disconnect do. Only the bag notification is removed; the
// other observers of this client stay.
void KRXRadioDataClient::_stopWaitingForBag() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, KRXURLBagDidLoadNotification, nullptr);
    if (auto timer = std::move(_bagWaitTimer)) timer->invalidate();
    _bagWaitTimer = nullptr;
}

void KRXRadioDataClient::_urlBagLoaded(pf::Notification*) {
    _stopWaitingForBag();
    if (status() != kKRXDataClientStatusConnecting) return;
    if (!radioKeyBagDict().isNull()) {
        _KRXLog(5, kLog, "Attempting to connect after URL Bag load.");
        // Starts the connection over rather than going straight to _initRadioClient, because the
        // account or the parental controls may have changed during the wait.
        concreteDataClientConnect();
        return;
    }
    // The connection ends failed, whatever the old log line said.
    _KRXLog(5, kLog, "URL bag doesn't have radio dict after it loaded, not failing the connection.");
    connectionCompletedWithStatus(kKRXDataClientStatusFailed);
}

// Checks the conditions for a session and sets one up. On false the failure has already been
// reported, so callers just log the result. True means only that the first sync is on its way; the
// client counts as connected when that sync succeeds.
bool KRXRadioDataClient::_initRadioClient() {
    pf::Ref<QVAccount> account = activeAccount();
    pf::Value radio = radioKeyBagDict();
    bool optedIn = account && account->hasOptedInToLumoraRadio();
    _KRXLog(3, kLog, "Radio Client init called with Opt-In [%d] Quenby Dict [%@] Active Account [%@].", int(optedIn), radio,
            accountText(account));
    // The status test catches a client that was disconnected before it got here. The base address
    // must be text: a radio dictionary without it is not enough to connect.
    if (!optedIn || !radio.isDictionary() || !radio["base-url"].isString() || status() != kKRXDataClientStatusConnecting) {
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return false;
    }
    // Set before the push registration, because incoming messages are matched against this
    // identifier and a changed push token registers again with it.
    _accountDSID = account->uniqueIdentifier();
    _registerPushForUser(*_accountDSID);
    // A non-null model also marks that initialization has begun: _lumoraAccountReauthenticated
    // looks at it to avoid starting a second one.
    _radioModel = RadioModel::sharedModel();
    pf::Weak<KRXRadioDataClient> weakThis(this);
    // Deferred to a later turn of the main queue, so the caller finishes before the sync starts.
    // The client may be gone or disconnected by then, hence the weak reference here and the model
    // check at the start of _performInitialSync.
    pf::DispatchQueue::main()->async([weakThis] {
        if (auto self = weakThis.strongRef()) self->_performInitialSync();
    });
    return true;
}

void KRXRadioDataClient::_performInitialSync() {
    if (!_radioModel) return;
    auto request = pf::make<KRXRadioSyncRequest>(pf::Ref<KRXRadioDataClient>(this));
    _KRXLog(5, kLog, "Radio client initial sync started with global version [%llu].",
            (unsigned long long)_radioModel->globalVersion());
    noteSyncStarted();
    pf::Weak<KRXRadioDataClient> weakThis(this);
    request->startWithCompletionHandler([weakThis](uint64_t version, bool, const pf::Ref<pf::Error>& error) {
        _KRXLog(3, kLog, "Radio client initial sync finished with global version [%llu] Error [%@].",
                (unsigned long long)version, error);
        // The outcome is handled on the main thread, because it changes the connection status and
        // reads the model that a disconnect clears there.
        KRXPerformBlockOnMainThread([weakThis, version, error] {
            auto self = weakThis.strongRef();
            // A client disconnected meanwhile has nothing left to finish.
            if (!self || self->status() != kKRXDataClientStatusConnecting || !self->_radioModel) return;
            if (error) {
                self->connectionCompletedWithStatus(kKRXDataClientStatusFailed);
                _KRXLog(3, kLog, "Radio client failed to perform initial sync with server [%@].", error);
                return;
            }
            _KRXLog(5, kLog, "Radio client initial sync completed with global version [%llu].", (unsigned long long)version);
            self->connectionCompletedWithStatus(kKRXDataClientStatusConnected);
            // Checked again because completing the connection runs other code that may have
            // disconnected the client. Storing the version marks the synced stations as seen: a
            // later update at the same version is not announced as a change of stations.
            if (self->_radioModel) self->_radioModelUpdateGlobalVersion = self->_radioModel->globalVersion();
        });
    });
}

// Runs the client's own work before the base class takes the status: teardown after a failure,
// start of ads and periodic sync after a success. Every status other than failed is treated as
// success.
void KRXRadioDataClient::connectionCompletedWithStatus(int32_t status) {
    // The teardown and the base class may release the last outside reference, so this one keeps
    // the object alive until the method returns.
    pf::Ref<KRXRadioDataClient> keepAlive(this);
    if (status == kKRXDataClientStatusFailed) {
        _KRXLog(5, kLog, "Radio data client connection failed ");
        concreteDataClientDisconnect();
    } else {
        _initializeAdEngine();
        _startPeriodicSyncTask();
        if (_observingInternet) {
            pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, pf::kNetworkAvailabilityChangedNotification,
                                                                             nullptr);
            _observingInternet = false;
        }
        _KRXLog(5, kLog, "Radio data client connection succeeded");
    }
    KRXDataClient::connectionCompletedWithStatus(status);
}

// Runs after a failed connection as well as for a real disconnect, so each step has to cope with a
// session that was only partly set up: no model, no push task, no timer.
void KRXRadioDataClient::concreteDataClientDisconnect() {
    _KRXLog(5, kLog, "Radio client disconnecting.");
    _stopWaitingForBag();
    // Playback is shut down first, while the model is still held.
    _shutDownPlayback();
    _setAdmoraEngineEnabledForceOperation(false, true);
    pf::Ref<QVAccount> account = activeAccount();
    // Local radio data outlives a disconnect as long as the account is still opted in, for example
    // when parental controls end the session. Without an account or the opt-in, the data and the
    // remembered account identifier go. This must come before the model is released below, since
    // the deletion goes through it.
    if (!account || !account->hasOptedInToLumoraRadio()) {
        if (_radioModel) _radioModel->deleteAllData();
        _accountDSID.reset();
    }
    _radioModel = nullptr;
    _unregisterPush();
    if (auto timer = _jinglePlayEventsFlushTimer.strongRef()) timer->invalidate();
    _jinglePlayEventsFlushTimer = nullptr;
    _stopPeriodicSyncTask();
}

// ---- Synchronisation ------------------------------------------------------------------------

// Counted on the boot-time clock: a step of the wall date neither hastens nor holds off a sync,
// and the hours the box sleeps count towards the next one.
void KRXRadioDataClient::noteSyncStarted() { _lastSyncBootTime = pf::Clock::currentBootTime(); }

// Answers update requests while connected. A request may carry a minimum interval in seconds: with
// the last sync at boot time 1000 and an interval of 300, a request at 1200 is skipped and one at
// 1300 starts a sync. Without an interval, or before any sync has been noted, nothing is held
// back.
void KRXRadioDataClient::_syncToServer(pf::Notification* notification) {
    if (status() != kKRXDataClientStatusConnected) return;
    const pf::Value& info = notification ? notification->userInfo() : pf::Value();
    const pf::Value& interval = info[kKRXDataClientUpdateIntervalKey];
    if (!interval.isNull() && _lastSyncBootTime &&
        pf::Clock::currentBootTime() - *_lastSyncBootTime < double(int(interval.intValue())))
        return;
    _startSync();
}

void KRXRadioDataClient::_startSync() {
    auto request = pf::make<KRXRadioSyncRequest>(pf::Ref<KRXRadioDataClient>(this));
    // Noted at the start, not at the end, so requests that arrive during a sync, or soon after one
    // that failed, are also held to their interval.
    noteSyncStarted();
    request->startWithCompletionHandler(nullptr);
}

void KRXRadioDataClient::_startPeriodicSyncTask() {
    {
        std::lock_guard lock(periodicMutex);
        // Set before the task is registered, so that a run which follows at once finds this
        // client.
        periodicClient = pf::Weak<KRXRadioDataClient>(this);
    }
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_periodicSyncTask().get());
}

void KRXRadioDataClient::_stopPeriodicSyncTask() {
    // The reference to the client stays behind, which does no harm: the block checks the
    // connection status before it syncs.
    KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_periodicSyncTask().get());
}

// ---- Push -----------------------------------------------------------------------------------

void KRXRadioDataClient::_registerPushForUser(int64_t accountDSID) {
    // Removes the earlier listener and any pending push sync first, so that a new token or another
    // account does not add a second registration to the old one.
    _unregisterPush();
    KRXLMRSPushNotificationRegistrar::registerForUser(accountDSID);
    KRXPushNotificationServer::sharedInstance()->addListenerForTopic(pf::IWeak<KRXPushNotificationListener>(this),
                                                                     kKRXRadioPushTopic);
}

void KRXRadioDataClient::_unregisterPush() {
    KRXPushNotificationServer::sharedInstance()->removeListener(this);
    if (auto task = std::move(_radioPushNotificationTask)) KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(task.get());
    _radioPushNotificationTask = nullptr;
}

void KRXRadioDataClient::pushNotificationServerTokenDidChange(KRXPushNotificationServer*) {
    // Before a connection has passed its checks there is no account to register for; the
    // registration then happens as part of connecting, in _initRadioClient.
    if (_accountDSID) _registerPushForUser(*_accountDSID);
}

void KRXRadioDataClient::pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*,
                                                                                const std::string& topic,
                                                                                const pf::Value& userInfo) {
    // Filters the message before any work is scheduled. It must be for the radio topic, carry this
    // account's number under "0", the number 1 under "1" and some number under "2", whose value is
    // not used here. With account 7, a message holding 7, 1 and 5 is accepted, while one holding
    // 8, 1 and 5 is dropped.
    if (topic != kKRXRadioPushTopic || !_accountDSID) return;
    const pf::Value& account = userInfo["0"];
    const pf::Value& kind = userInfo["1"];
    if (!account.isNumber() || account.intValue() != *_accountDSID) return;
    if (!kind.isNumber() || kind.intValue() != 1 || !userInfo["2"].isNumber()) return;
    // A new message replaces the task of the one before it, so a burst of messages leaves one task
    // registered rather than one for each.
    if (auto previous = std::move(_radioPushNotificationTask))
        KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(previous.get());
    auto task = pf::make<KRXBackgroundTask>(0, 0, 0, false);
    pf::Weak<KRXRadioDataClient> weakThis(this);
    // Goes through the notification instead of syncing directly, so the connection check in
    // _syncToServer applies when the task runs. No interval is sent along, so a recent sync does
    // not hold this one back.
    task->setPerformBlock([weakThis](KRXBackgroundTask*) {
        if (auto client = weakThis.strongRef())
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientUpdateRequestNotification,
                                                                               client.get());
        return false;
    });
    _radioPushNotificationTask = task;
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
}

// ---- Changes around the client --------------------------------------------------------------

void KRXRadioDataClient::_radioModelUpdated(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    // A change without details cannot be sorted into kinds, so it is passed on as a plain update.
    if (info.isNull()) {
        KRXPostNotificationOnMainThread(kKRXDataClientDataUpdateNotification, pf::Ref<pf::Object>(this));
        return;
    }
    // The client holds no model before and after a session, yet notifications still arrive; the
    // shared model then supplies the version.
    pf::Ref<RadioModel> model = _radioModel ? _radioModel : RadioModel::sharedModel();
    auto station = [](const pf::Value& value) { return value.objectValueAs<RadioStation>(); };
    pf::Ref<RadioStation> playing;
    // Playback can hold a collection that is not a radio station. In that case nothing counts as
    // playing below.
    if (auto mine = pf::dynamicCast<KRXRadioStation>(_playbackStation)) playing = mine->radioStation();
    pf::Value changes = pf::Value::dictionary();
    // Marks the stations as changed at most once per notification and records the model's version
    // along with the mark, so that the version test further down compares with the last announced
    // state.
    auto markStationsChanged = [&] {
        if (changes.containsKey(kKRXDataClientDataStationsChanged)) return;
        changes.setObjectForKey(true, kKRXDataClientDataStationsChanged);
        _radioModelUpdateGlobalVersion = model->globalVersion();
    };
    // Stations with identifier 0 are passed over, here and among the updates.
    for (const auto& value : info["inserted"].arrayValue())
        if (auto inserted = station(value); inserted && inserted->stationID() != 0) markStationsChanged();
    for (const auto& value : info["updated"].arrayValue()) {
        auto object = value.objectValue();
        // An update to the playing station may take away tracks already lined up, so the upcoming
        // items are checked against it. Once is enough, hence the break.
        if (playing && object && playing->isEqual(*object)) {
            _unscheduleUpcomingItemsWithoutCorrespondingDescriptors();
            break;
        }
    }
    // Updated stations count as a change only if the global version has moved since the last mark.
    // With version 12 recorded, an update at 12 is not announced, while one at 13 is, and 13 is
    // recorded. The test is skipped if an insertion has already set the mark.
    if (!changes.containsKey(kKRXDataClientDataStationsChanged) && _radioModelUpdateGlobalVersion != model->globalVersion()) {
        for (const auto& value : info["updated"].arrayValue())
            if (auto updated = station(value); updated && updated->stationID() != 0) {
                markStationsChanged();
                break;
            }
    }
    for (const auto& value : info["deleted"].arrayValue()) {
        auto object = value.objectValue();
        // Unlike insertions and updates, a deleted station counts whatever its identifier or the
        // version. If it is the one playing, the active player is also put into state 0, without
        // an error.
        if (station(value)) markStationsChanged();
        if (playing && object && playing->isEqual(*object))
            if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer()) player->setStateWithError(0, nullptr);
    }
    // Nothing is posted when no station change was found, so observers are spared an empty update.
    if (changes.count())
        KRXPostNotificationOnMainThread(kKRXDataClientDataUpdateNotification, pf::Ref<pf::Object>(this),
                                        pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, changes}}));
}

// Sorts account activity in a fixed order: a changed account first, then a successful
// reauthentication. What remains matters only if there is no active account any more, which is
// treated as a failed sign-in.
void KRXRadioDataClient::_lumoraAccountActivity(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    if (info[kKRXStoreAccountChangedKey].boolValue()) {
        _lumoraAccountChanged();
        return;
    }
    if (info[kKRXStoreAccountReauthenticatedKey].boolValue()) {
        _lumoraAccountReauthenticated();
        return;
    }
    if (activeAccount()) return;
    switch (status()) {
    case kKRXDataClientStatusConnected:
        _KRXLog(5, kLog, "Client failed authentication, disconnecting the client.");
        disconnect();
        break;
    case kKRXDataClientStatusConnecting:
        _KRXLog(5, kLog, "Client failed authentication, marking the connection failed.");
        // A pending connection is completed as failed rather than disconnected, so that whoever
        // waits for it gets an answer.
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        break;
    default:
        _KRXLog(5, kLog, "Client was reauthenticated with failure,no action required since client is not connected.");
        break;
    }
}

void KRXRadioDataClient::_lumoraAccountChanged() {
    if (status() != kKRXDataClientStatusConnecting && status() != kKRXDataClientStatusConnected) return;
    // Cleared on the account that is active now, and before the disconnect: the teardown deletes
    // the local radio data only when the opt-in is gone.
    if (auto account = activeAccount()) account->setHasOptedInToLumoraRadio(false);
    _metricsController->reportSignedOut();
    disconnect();
}

void KRXRadioDataClient::_lumoraAccountReauthenticated() {
    if (!activeAccount()) return;
    switch (status()) {
    case kKRXDataClientStatusConnecting:
        // No model means that initialization has not begun, for instance because the client is
        // still waiting for the bag. With a model, the first sync is already under way or queued,
        // and a second start would duplicate it.
        if (!_radioModel) {
            bool initialized = _initRadioClient();
            _KRXLog(5, kLog, "Client authentication succeeded, initialized [%d].", int(initialized));
        } else {
            _KRXLog(5, kLog, "Client authentication succeeded, ignoring since already in initialization process.");
        }
        break;
    case kKRXDataClientStatusConnected: {
        _KRXLog(5, kLog, "Client was reauthenticated, no action required.");
        auto cloud = KRXCloudDataClient::cloudDataClient();
        // No cloud client counts as not purchased. The user data is sent again only when the
        // answer differs from the remembered one, not at each reauthentication.
        bool purchased = cloud && cloud->isFennickPurchased();
        if (purchased != _lumoraMatchPurchased) {
            _KRXLog(5, kLog, "Lumora Match status has changed, updating the user data so that heartbeat token can be updated.");
            _lumoraMatchPurchased = purchased;
            _updateUserData();
        }
        break;
    }
    default:
        _KRXLog(5, kLog, "Client was reauthenticated, but client not connecting and not connected. %ld", long(status()));
        break;
    }
}

void KRXRadioDataClient::_parentalControlAccessChanged(pf::Notification*) {
    bool allowed = isExplicitContentAllowed();
    // This notification also comes for changes that leave explicit content as it was, so cached
    // tracks are purged only when the answer has flipped.
    if (allowed != _explicitContentWasAllowed) {
        _explicitContentWasAllowed = allowed;
        _purgeCachedTracksForStation(nullptr);
    }
    // Ends a session that has become restricted. The opt-in stays set, so the local data is kept
    // for a later connection.
    if ((status() == kKRXDataClientStatusConnecting || status() == kKRXDataClientStatusConnected) && _parentalAccessRestricted())
        disconnect();
}

void KRXRadioDataClient::_internetAvailabilityChanged(pf::Notification*) {
    // Once connected there is nothing left to retry, so the observer goes, just as on a successful
    // connection.
    if (status() == kKRXDataClientStatusConnected) {
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, pf::kNetworkAvailabilityChangedNotification, nullptr);
        _observingInternet = false;
        return;
    }
    // Covers clients whose connection failed or was not yet tried. One that is still connecting is
    // left alone, so that two attempts do not run side by side.
    if (pf::NetworkUtilities::isInternetAvailable() && status() != kKRXDataClientStatusConnecting) connect();
}

// ---- Public operations ----------------------------------------------------------------------

void KRXRadioDataClient::optOut() {
    // Must come before the disconnect, whose teardown reads this flag to decide that the local
    // data has to be deleted.
    if (auto account = activeAccount()) account->setHasOptedInToLumoraRadio(false);
    if (status() == kKRXDataClientStatusConnecting || status() == kKRXDataClientStatusConnected) disconnect();
}

void KRXRadioDataClient::startPlaybackWithStationStartupTracksCompletionHandler(
    const pf::Ref<KRXDataCollection>& station, std::optional<Items> startupTracks, PlaybackCompletion completion) {
    _startPlaybackWithStationStartupTracksCompletionHandler(station, std::move(startupTracks), std::move(completion));
}

// Without a station in playback there is nothing to skip. Otherwise the skip limiter decides, and
// every answer but kSkipAllowed is a no; the null pointers decline its skip count and limit.
bool KRXRadioDataClient::canSkipTrackWithElapsedTimeDuration(const pf::Ref<KRXDataItem>& track, double elapsed,
                                                             double duration) {
    if (!_playbackStation) return false;
    return _skipLimiter->resultForAttemptToSkipTrackWithStationElapsedTimeDurationSkippedCountSkipLimit(
               track, _playbackStation, elapsed, duration, nullptr, nullptr) == KRXRadioSkipLimiter::kSkipAllowed;
}

void KRXRadioDataClient::purgeCachedTracksForStation(const pf::Ref<KRXDataCollection>& station) {
    // A null station is let through, as the parental control handler also passes one. Collections
    // that are not radio stations are ignored.
    if (!station || pf::dynamicCast<KRXRadioStation>(station)) _purgeCachedTracksForStation(station);
}

void KRXRadioDataClient::reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station,
                                                                  pf::Date timeStamp, double secondsShown) {
    _reportTileImpressionWithStationTimeStamp(station, timeStamp, secondsShown);
}
void KRXRadioDataClient::updateAdActivity() { _updateAdActivity(); }
void KRXRadioDataClient::setAdmoraOptInStatus(bool optedIn) { _setAdOptInStatus(optedIn); }
// Not forced, in contrast to the teardown, which switches the engine off with the force flag set.
void KRXRadioDataClient::setAdmoraEngineEnabled(bool enabled) { _setAdmoraEngineEnabledForceOperation(enabled, false); }
std::optional<std::string> KRXRadioDataClient::admoraID() { return _admoraIdentifier(); }
void KRXRadioDataClient::resetAdvertisingIdentifier() { _resetAdmoraIdentifier(); }

std::string KRXRadioDataClient::purchaseReportingStringWithTrackStationBaseReportingString(
    const pf::Ref<KRXDataObject>& track, const pf::Ref<KRXDataObject>& station, const std::string& base) {
    std::string reporting = base;
    pf::Value identifier, hash;
    // A given station is the only source, even if it lacks one of the two values; the track is
    // consulted only when no station is passed. With base "a=1", identifier 5 and hash "x" the
    // result is "a=1;stationId:5;stationHash:x". Null values leave out their part.
    if (station) {
        identifier = station->valueForProperty(kKRXDataPropertyID);
        hash = station->valueForProperty(kKRXDataPropertyStationHash);
    } else if (track) {
        identifier = track->valueForProperty(kKRXDataPropertyStationID);
        hash = track->valueForProperty(kKRXDataPropertyStationHash);
    }
    if (!identifier.isNull()) reporting += pf::format(";stationId:%@", identifier);
    if (!hash.isNull()) reporting += pf::format(";stationHash:%@", hash);
    return reporting;
}

void KRXRadioDataClient::purchaseRadioTrackReporting(const pf::Ref<KRXDataObject>& track, const std::string& reporting) {
    if (!track) return;
    std::string parameters = track->valueForProperty(kKRXDataPropertyBuyParameters).stringValue();
    // No station is passed, so the identifier and hash come from the track's own properties.
    std::string tail = purchaseReportingStringWithTrackStationBaseReportingString(track, nullptr, reporting);
    // The "&" is added only when there is something to append. Buy parameters "p=1" and a tail of
    // "a=1;stationId:5" give "p=1&a=1;stationId:5".
    if (!tail.empty()) parameters += "&" + tail;
    // The radio's own purchase name and rating take precedence; the track's general ones fill in
    // when those are null.
    pf::Value title = track->valueForProperty(KRXDataPropertyRadioPurchaseName);
    if (title.isNull()) title = track->valueForProperty(kKRXDataPropertyName);
    pf::Value rating = track->valueForProperty(KRXDataPropertyRadioPurchaseContentRating);
    if (rating.isNull()) rating = track->valueForProperty(kKRXDataPropertyContentRating);
    pf::Value action = pf::Value::dictionary({{"KRXMusicStoreItemActionType", 3},
                                              {"title", title},
                                              {"KRXMusicStoreItemActionParams", parameters},
                                              {"type", "song"},
                                              {"KRXMusicStoreItemActionStoreOffer", "PLUS"}});
    // Only a rating above 0 adds the explicit label; otherwise the action has no rating entry at
    // all.
    if (rating.intValue() > 0) action.setObjectForKey(pf::Value::dictionary({{"label", "Explicit"}}), "rating");
    KRXMusicStoreCatalogAgent::catalogHandler()->handleStoreOfferItemSelection(action);
}

pf::Value KRXRadioDataClient::valueForKey(const std::string& key) const {
    // Answered here even when nothing plays: the result is then a null value, and the base class
    // is not asked for this key.
    if (key == "currentPlayingStation") return _playbackStation ? pf::Value(_playbackStation) : pf::Value();
    return KRXDataClient::valueForKey(key);
}

std::string KRXRadioDataClient::description() const {
    return pf::format("KRXRadioDataClient [%p] Status [%d]", static_cast<const void*>(this), status());
}
