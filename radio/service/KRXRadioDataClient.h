#pragma once

#include "media/model/GXPlayerDelegate.h"
#include "media/player/HNAVPlayerDelegate.h"
#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/Timer.h"
#include "platform/radio/RadioModel.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXPushNotificationListener.h"
#include "platform/services/KRXURLImageLoader.h"
#include "radio/service/KRXRadioSkipLimiter.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
class Notification;
}  // namespace pf
class GXMediaPlayer;
class KRXDataObject;
class KRXRadioAdItem;
class KRXRadioAdSlot;
class KRXRadioPlayEvent;
class PFAsset;
class RadioTrackPlaybackDescriptor;
class KRXRadioStation;
class KRXStoreGenreRadioStation;
class RadioHistoryCategory;
class RadioLikeBanItem;
class KRXRadioMetricsController;
class KRXRadioVisualEngagementController;
class RadioPlayEventCollection;
class RadioStation;
class RadioTrack;

// Names the radio defines for the whole radio; each one's text is its name.
inline constexpr const char* KRXDataPropertyRadioAssetDebugMessage = "KRXDataPropertyRadioAssetDebugMessage";
inline constexpr const char* KRXDataPropertyRadioSeedName = "KRXDataPropertyRadioSeedName";
inline constexpr const char* KRXDataPropertyRadioPurchaseName = "KRXDataPropertyRadioPurchaseName";
inline constexpr const char* KRXDataPropertyRadioPurchaseContentRating = "KRXDataPropertyRadioPurchaseContentRating";
inline constexpr const char* KRXRadioPlaybackWillStopDueToInactivityNotification =
    "KRXRadioPlaybackWillStopDueToInactivityNotification";
inline constexpr const char* KRXRadioPlaybackWillPauseDueToInactivityNotification =
    "KRXRadioPlaybackWillPauseDueToInactivityNotification";
inline constexpr const char* KRXRadioWillAddStationNotification = "KRXRadioWillAddStationNotification";
inline constexpr const char* KRXRadioHistoryClearedNotification = "KRXRadioHistoryClearedNotification";
inline constexpr const char* KRXRadioSkipNotification = "KRXRadioSkipNotification";
inline constexpr const char* KRXRadioSkipResultKey = "KRXRadioSkipResultKey";
inline constexpr const char* KRXRadioSkipRemainingSkipCountKey = "KRXRadioSkipRemainingSkipCountKey";
inline constexpr const char* kKRXRadioLogComponent = "QUENBY";
inline constexpr const char* kKRXRadioTextEntryClientIdentifier = "com.zelto.vimmera.quenby";
inline constexpr const char* kKRXRadioPushTopic = "com.zelto.quenby";
inline constexpr const char* kKRXRadioReportingNowPlaying = "reporting=quenbynowplaying";
inline constexpr const char* kKRXRadioReportingHistory = "reporting=quenbyhistory";
inline constexpr const char* kKRXRadioReportingWishList = "reporting=quenbywishlist";
inline constexpr const char* kKRXRadioReportingStore = "reporting=quenbystore";

class KRXRadioKeyBagInterface;

// Query types only the radio answers.
inline constexpr int32_t kKRXRadioQueryTypeAddStation = 13;
inline constexpr int32_t kKRXRadioQueryTypeDelete = 14;
inline constexpr int32_t kKRXRadioQueryTypeUpdate = 15;

// The radio service's client: one per process (client type 64, "Merrow Radio"), registered with
// the default data server. It connects through the radio framework, keeps the user's radio model
// in sync, answers the radio's data queries with its records and plays stations. Main thread: the
// radio framework's completions are brought there before they touch the client; a query's
// completion block still goes to the caller's queue.
class KRXRadioDataClient final : public KRXDataClient,
                                 public KRXPushNotificationListener,
                                 public GXPlayerDelegate,
                                 public HNAVPlayerDelegate {
public:
    using PlaybackCompletion = std::function<void(int64_t status, const pf::Ref<pf::Error>& error)>;
    using Handler = KRXDataClient::CompletionHandler;
    using Queue = pf::Ref<pf::DispatchQueue>;
    using QueryRef = pf::Ref<KRXDataQuery>;
    using Items = std::vector<pf::Ref<KRXDataItem>>;

    // Made once per process at first use, registered with the default data server and installed
    // where other parts look the radio client up.
    static pf::Ref<KRXRadioDataClient> radioDataClient();
    // The bag's "radio" dictionary; null when it has none.
    static pf::Value radioKeyBagDict();
    // The key bag the client installs for the merchants and Settings: the bag's "radio"
    // dictionary, read through this object, which is not the client itself.
    static KRXRadioKeyBagInterface* keyBag();
    static void purchaseRadioTrackReporting(const pf::Ref<KRXDataObject>& track, const std::string& reporting);
    static std::string purchaseReportingStringWithTrackStationBaseReportingString(
        const pf::Ref<KRXDataObject>& track, const pf::Ref<KRXDataObject>& station, const std::string& base);

    // Tests make clients of their own; the process-wide one comes from radioDataClient().
    KRXRadioDataClient();

    // The data client.
    bool supportsProperty(const std::string& property) const override;
    bool processQueryAsync(KRXDataQuery* query) const override;
    void connectionCompletedWithStatus(int32_t status) override;
    // "Radio_<id>", else the artwork URL (cut before its download key) made safe as a file name.
    std::optional<std::string> imageKeyForObject(const KRXDataObject& object) const;
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const KRXDataObject& object, pf::Size size,
                                                                     bool crop, KRXImageLoadCompletion handler);
    void cancelLoad(const pf::Ref<pf::Object>& token);

    // Settings of the bag's "radio" dictionary, in seconds.
    double serverDurationToCountAsPlayed() const;
    double dismissDialogTime() const;
    double playerIdlePlayingStopTime() const;
    double playerPausedStopTime() const;
    double thresholdDuration() const;
    uint64_t maxGetTracksRetryCount() const;
    bool shouldHideExplicitContentControls() const;
    // The period of the automatic synchronisation.
    static double autoSyncInterval();
    // The one automatic synchronisation task of the process, made at first use.
    static pf::Ref<KRXBackgroundTask> _periodicSyncTask();

    // Playback, skips, advertising.
    void startPlaybackWithStationStartupTracksCompletionHandler(const pf::Ref<KRXDataCollection>& station,
                                                                std::optional<Items> startupTracks,
                                                                PlaybackCompletion completion);
    pf::Ref<KRXDataCollection> currentPlayingStation() const { return _playbackStation; }
    bool canSkipTrackWithElapsedTimeDuration(const pf::Ref<KRXDataItem>& track, double elapsed, double duration);
    void purgeCachedTracksForStation(const pf::Ref<KRXDataCollection>& station);
    // A sponsored tile was shown from the wall date `timeStamp` (what the ad engine is told) for
    // `secondsShown` (counted on the monotonic clock, what its threshold is held against).
    void reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station, pf::Date timeStamp,
                                                  double secondsShown);
    void updateAdActivity();
    bool admoraOptInStatus() const { return _admoraAdsOptedInStatus; }
    void setAdmoraOptInStatus(bool optedIn);
    bool admoraEngineEnabled() const { return _admoraEngineEnabledInternal; }
    void setAdmoraEngineEnabled(bool enabled);
    std::optional<std::string> admoraID();
    void resetAdvertisingIdentifier();
    void optOut();
    bool isExplicitContentAllowed() const;

    // The client's records and state.
    pf::IRef<KRXRadioMetricsController> metricsController() const { return _metricsController; }
    pf::Ref<KRXRadioSkipLimiter> skipLimiter() const { return _skipLimiter; }
    pf::IRef<KRXRadioVisualEngagementController> visualEngagementController() const {
        return _visualEngagementController;
    }
    pf::Ref<RadioModel> radioModel() const { return _radioModel; }
    uint64_t radioModelUpdateGlobalVersion() const { return _radioModelUpdateGlobalVersion; }
    std::optional<int64_t> accountDSID() const { return _accountDSID; }
    pf::Ref<KRXBackgroundTask> radioPushNotificationTask() const { return _radioPushNotificationTask; }
    // A synchronisation request was started now.
    void noteSyncStarted();
    bool lumoraMatchPurchased() const { return _lumoraMatchPurchased; }
    bool explicitContentWasAllowed() const { return _explicitContentWasAllowed; }
    pf::Ref<KRXDataQuery> playbackItemsQuery() const { return _playbackItemsQuery; }
    pf::Ref<KRXDataCollection> playbackStation() const { return _playbackStation; }
    // A copy, taken under the queue's lock.
    std::vector<pf::Ref<KRXRadioPlayEvent>> jinglePlayEventsQueue() const;

    // The records of a station's tracks (stream, clip and plain tracks).
    Items krxTracksForStationWithTracksForPreview(const pf::Ref<RadioStation>& station,
                                                  const std::vector<pf::Ref<RadioTrack>>& tracks, bool preview);

    // The push server.
    void pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer* server,
                                                                const std::string& topic,
                                                                const pf::Value& userInfo) override;
    void pushNotificationServerTokenDidChange(KRXPushNotificationServer* server) override;

    // Query handlers, each ending its query with _completeQuery…
    void handleItemQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue, const Handler& handler);
    void handleStationItemsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                 const Handler& handler);
    void handleLikesBansQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                              const Handler& handler);
    void handleHistoryItemsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                 const Handler& handler);
    void handleWishListItemsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                  const Handler& handler);
    void handleStationsQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                             const Handler& handler);
    void handleAddStationQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                               const Handler& handler);
    void handleDeleteQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                           const Handler& handler);
    void handleStationsSortQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                                 const Handler& handler);
    void handleUpdateQueryCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                           const Handler& handler);

    // Ends a query with the status, then hands the caller's block to its queue.
    void _completeQueryWithStatusQueueCompletionHandler(const QueryRef& query, int32_t status, const Queue& queue,
                                                        const Handler& handler);

    // The parts of the library queries.
    void _handleGlobalHistoryItemsQueryStationIncludingAdsCompletionQueueCompletionHandler(
        const QueryRef& query, const pf::Ref<KRXDataCollection>& station, bool includingAds, const Queue& queue,
        const Handler& handler);
    void _handleFeaturedStationsQueryExcludeFeaturedStationsCompletionQueueCompletionHandler(
        const QueryRef& query, bool excludeFeatured, const Queue& queue, const Handler& handler);
    void _handleSearchStationsQueryWithSearchTermExcludeStationsCompletionQueueCompletionHandler(
        const QueryRef& query, const std::string& term, bool excludeFeatured, const Queue& queue, const Handler& handler);
    void _handleGenreStationsQueryWithGenreIdentifierCompletionQueueCompletionHandler(
        const QueryRef& query, const pf::Value& genreIdentifier, const Queue& queue, const Handler& handler);
    std::vector<pf::Ref<KRXRadioStation>> _personalizedStations();
    std::vector<pf::Ref<KRXStoreGenreRadioStation>> _stationsForGenreDictionariesGenreIdentifierRequired(
        const pf::Value& nodes, bool identifierRequired);
    static pf::Value _itemDataDictWithLikeBanItem(const RadioLikeBanItem& item);
    // The dictionary that seeds a station from a song of the user's library.
    static pf::Value _trackDictFromDataItem(const KRXDataObject& item);

    // Playback, play events and advertising of the station player (the player's own files).
    void _startPlaybackWithStationStartupTracksCompletionHandler(const pf::Ref<KRXDataCollection>& station,
                                                                 std::optional<Items> startupTracks,
                                                                 PlaybackCompletion completion);
    void _setActivePlaybackStation(const pf::Ref<KRXDataCollection>& station);
    void _shutDownPlayback();
    void _purgeCachedTracksForStation(const pf::Ref<KRXDataCollection>& station);
    void _unscheduleUpcomingItemsWithoutCorrespondingDescriptors();
    std::optional<pf::Bytes> _heartBeatTokenData();
    // The closed play events taken out of the queue for one request to carry, and what it sends.
    struct PendingPlayEvents {
        std::vector<pf::Ref<KRXRadioPlayEvent>> events;
        pf::Ref<RadioPlayEventCollection> collection;
    };
    PendingPlayEvents _pendingPlayEventsByClearingQueue();
    // Where every request that carried events ends: events it did not deliver go back in front
    // of the queue, with their own dates, for the next request.
    void _settlePendingPlayEvents(const PendingPlayEvents& pending, bool delivered);
    void _recordJinglePlayEventWithItemEndReason(const pf::Ref<KRXDataItem>& item, int64_t endReason);
    void _reportJinglePlayEventsWithReason(const std::string& reason);
    void _initializeAdEngine();
    void _setAdmoraEngineEnabledForceOperation(bool enabled, bool force);
    void _reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station, pf::Date timeStamp,
                                                   double secondsShown);
    void _updateAdActivity();
    void _setAdOptInStatus(bool optedIn);
    std::optional<std::string> _admoraIdentifier();
    void _resetAdmoraIdentifier();
    void _updateUserData();

    // "currentPlayingStation" is observable.
    pf::Value valueForKey(const std::string& key) const override;
    std::string description() const override;

protected:
    ~KRXRadioDataClient() override;

    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(const QueryRef& query, const Queue& queue,
                                                          const Handler& handler) override;

private:
    // Connection and synchronisation.
    bool _initRadioClient();
    void _performInitialSync();
    void _syncToServer(pf::Notification* notification);
    void _startSync();
    void _startPeriodicSyncTask();
    void _stopPeriodicSyncTask();
    void _registerPushForUser(int64_t accountDSID);
    void _unregisterPush();
    void _urlBagLoaded(pf::Notification* notification);
    void _stopWaitingForBag();
    void _radioModelUpdated(pf::Notification* notification);
    void _lumoraAccountActivity(pf::Notification* notification);
    void _lumoraAccountChanged();
    void _lumoraAccountReauthenticated();
    void _parentalControlAccessChanged(pf::Notification* notification);
    void _internetAvailabilityChanged(pf::Notification* notification);
    bool _parentalAccessRestricted() const;
    double _idleTimeForKey(const char* key) const;
    void _completeEditQuery(const QueryRef& query, bool succeeded, const Queue& queue, const Handler& handler);
    void _loadHistory(const QueryRef& query, const std::vector<pf::Ref<RadioHistoryCategory>>& categories,
                      const Queue& queue, const Handler& handler);

    bool _explicitContentWasAllowed = false;
    pf::IRef<KRXRadioMetricsController> _metricsController;
    pf::Ref<KRXRadioSkipLimiter> _skipLimiter;
    pf::IRef<KRXRadioVisualEngagementController> _visualEngagementController;
    std::vector<pf::Ref<KRXRadioPlayEvent>> _jinglePlayEventsQueue;
    pf::Ref<RadioModel> _radioModel;
    uint64_t _radioModelUpdateGlobalVersion = 0;
    std::optional<int64_t> _accountDSID;
    pf::Ref<KRXBackgroundTask> _radioPushNotificationTask;
    std::optional<double> _lastSyncBootTime;  // boot-time seconds
    bool _lumoraMatchPurchased = false;
    bool _observingInternet = false;
    pf::Ref<pf::Timer> _bagWaitTimer;

    // Station playback.
    pf::Ref<KRXDataQuery> _playbackItemsQuery;
    PlaybackCompletion _playbackCompletionHandler;
    pf::Ref<KRXDataCollection> _playbackStation;
    std::optional<Items> _playbackStationInitialTracks;
    bool _pausingDueToInactivity = false;
    bool _stoppingDueToInactivity = false;
    bool _trackDidPlayToEnd = false;
    pf::Ref<KRXRadioAdSlot> _currentAdSlot;
    pf::Ref<pf::Object> _lastWillChangeItem;
    // Play events and advertising.
    pf::Weak<pf::Timer> _jinglePlayEventsFlushTimer;
    bool _admoraEngineEnabledInternal = false;
    bool _admoraAdsOptedInStatus = false;

    // Advertising state
public:
    // The identifier every advertising call of the radio is made under, read once per process.
    static std::string _clientBundleID();
    void _handleOptInStatusForUser(int status, const std::string& dsid);
    void _optInStatusChangedNotification(pf::Notification* notification);
    void _heartBeatTokenChangedNotification(pf::Notification* notification);
    void _heartBeatTokenUpdateNotification();
    // On the main thread; the framework waits for PXAdServer_SetPropertiesForAdRequest.
    void _handleAdRequestPropertiesWithTokenAdTypeHeadersRequestProperties(uint64_t token, int adType,
                                                                          pf::Value headers, pf::Value properties);
    // On the framework's thread; answered exactly once with PXAdServerJingleRequestCompleted.
    void _handleJingleRequestWithTokenUrlKeyInBagRequestBodyRequestHeaders(uint64_t token, const std::string& bagKey,
                                                                           const std::optional<pf::Bytes>& body,
                                                                           const pf::Value& headers);
    // Tests only: the ad server counts as never set up, as in a new process.
    static void _forgetAdServerSetUpForTesting();
    // Playback scheduling state: the station player's set-up, its events and the play events.
public:
    using Descriptors = std::vector<pf::Ref<RadioTrackPlaybackDescriptor>>;
    using AdItems = std::vector<pf::Ref<KRXRadioAdItem>>;

    // The player's delegate.
    bool playerShouldHandleEvent(const pf::Ref<pf::Object>& player, const std::string& event, double playerTime) override;
    void playerCurrentAssetWillChangeWithAVAssetReason(const pf::Ref<pf::Object>& player, const pf::Ref<PFAsset>& asset,
                                                       uint32_t reason) override;
    void playerWillStopWithAVAssetReason(const pf::Ref<pf::Object>& player, const pf::Ref<PFAsset>& asset,
                                         uint32_t reason) override;

    pf::Ref<KRXRadioAdSlot> currentAdSlot() const;
    std::optional<Items> playbackStationInitialTracks() const { return _playbackStationInitialTracks; }
    pf::Ref<pf::Timer> jinglePlayEventsFlushTimer() const { return _jinglePlayEventsFlushTimer.strongRef(); }

    void _sendPlaybackStartedWithError(int64_t status, const pf::Ref<pf::Error>& error);
    void _initiatePlayerWithTracksStation(const Items& tracks, const pf::Ref<KRXDataCollection>& station);
    void _updatePlayerWithTracksStation(const Items& tracks, const pf::Ref<KRXDataCollection>& station);
    void _updateAdPolicyEngineWithStationTracks(const pf::Ref<KRXDataCollection>& station, const Items& tracks);
    void _initiateStationPlaybackWithInitialAds(const AdItems& ads);
    void _initiateStreamingStationPlaybackWithInitialAds(const AdItems& ads);
    void _initiateStationPlaybackWithTracksPresentPlayer(const Items& tracks, bool presentPlayer);
    void _initiateStationPlaybackWithTracks(const Items& tracks) { _initiateStationPlaybackWithTracksPresentPlayer(tracks, true); }
    void _initiateHiddenStationPlaybackWithTracks(const Items& tracks) {
        _initiateStationPlaybackWithTracksPresentPlayer(tracks, false);
    }
    static Descriptors _trackPlaybackDescriptorsWithItems(const Items& items);
    static pf::Ref<RadioTrackPlaybackDescriptor> _correspondingDescriptorForItemWithDescriptors(
        const pf::Ref<KRXDataItem>& item, const Descriptors& descriptors);
    pf::Ref<KRXDataQuery> _newItemsQueryWithStationForInitialPlayback(const pf::Ref<KRXDataCollection>& station,
                                                                      bool initial);
    Handler _completionHandlerForItemsQueryAttemptCount(const pf::Ref<KRXDataQuery>& query, uint64_t attempt);
    void _fetchAndAppendTracks();
    void _appendTracks(const Items& items);
    void _removeItemFromTracksForPlayback(const pf::Ref<KRXDataItem>& item);
    void _updateCurrentAdSlotWithPlayer(const pf::Ref<GXMediaPlayer>& player);
    void _cleanupPlayback();
    void _removeObservers();
    bool _isCurrentItemAd();
    bool _canPlayerSkipTrack();
    void _scheduleAdsWithReason(uint64_t reason);
    void _schedulePolicyEngineAds(const AdItems& ads);

    void _addPlayEventToQueue(const pf::Ref<KRXRadioPlayEvent>& event);
    void _insertPlayEventForItemWithTimedMetadata(const pf::Ref<KRXDataItem>& item, const pf::Value& timedMetadata);
    void _jinglePlayEventsFlushTimerFired(pf::Timer* timer);

private:
    void _playerAssetChanged(pf::Notification* notification);
    void _adPlayerWillStop(pf::Notification* notification);
    void _adPlayerDidPlayToEnd(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _playerNextMediaAssetAction(pf::Notification* notification);
    void _playerPlaylistAssetPlayedToEndTime(pf::Notification* notification);
    void _periodicMetadataChanged(pf::Notification* notification);
    void _itemPlaybackWillPauseDueToInactivity(pf::Notification* notification);
    void _itemPlaybackWillStopDueToInactivity(pf::Notification* notification);
    // The active player's item when it wraps a data item.
    pf::Ref<KRXDataItem> _currentItem() const;
    // The framework's station of currentPlayingStation; null when it is not one of the user's.
    pf::Ref<RadioStation> _playingRadioStation() const;
    void _storeQueueForPlayingStation(const Descriptors& queue);
    bool _isPlaybackStationStreaming() const;
    // Fetches ahead when at most one item is left at or after the current one.
    void _fetchTracksIfRunningLow(const pf::Ref<GXMediaPlayer>& player);
    void _openPlayEventForItemAtTime(const pf::Ref<KRXDataItem>& item, double startTime, const char* logFormat);
    void _markItemPausedInQueue(const pf::Ref<KRXDataItem>& item, double elapsed);
    void _postHistoryChanged();
    void _stopFlushTimer();
    // Events of a request that failed, put back in front of the queue (bounded) for the next batch.
    void _requeuePlayEvents(const std::vector<pf::Ref<KRXRadioPlayEvent>>& events);
    // The queue's closed events, taken out in order.
    std::vector<pf::Ref<KRXRadioPlayEvent>> _takeClosedPlayEvents();
    pf::Ref<RadioPlayEventCollection> _playEventCollectionWithEvents(const std::vector<pf::Ref<KRXRadioPlayEvent>>& events);

    // The player last set up for the station (or its entry ads), so that the end of station
    // playback can hand it back without the radio as its delegate.
    void _releaseStationPlayer();
    pf::Weak<GXMediaPlayer> _stationPlayer;
    mutable std::recursive_mutex _jinglePlayEventsQueueLock;
    uint64_t _closedPlayEventCount = 0;  // under the queue's lock
};
