/*
 * Preloads one video ahead of playback and manages the disk repositories its data goes to. A start
 * turns a data item or URL into an asset with cache options, a download session and an item behind
 * a paused player; the observers of that item then meet in _finishCaching, which informs the
 * delegate or offers an alert. stopCaching is the common teardown and also opens a start. Beside
 * this runs a map from asset ids and URL strings to cache keys, which eviction depends on, and
 * system events that stop the work or clear entries.
 */
#include "media/engine/KRXVideoCacheManager.h"

#include "media/engine/KRXPlayerMediaTime.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/KRXApplyPreferredAudioSelectionCriteria.h"
#include "media/playback-ui/GXDownloadPlayableAlertControl.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"
#include "platform/media/AssetCache.h"
#include "platform/media/AssetDownloadSession.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/HTTPCookieStorageDownloadKey.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXTimeProfiler.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

// One item at a time:
//
//   idle ──start──▶ loading keys ──tracks loaded──▶ preparing ──prepared──▶ observed
//     ▲                 │ tracks failed                │ item failed         │ likely to keep up,
//     │                 ▼                              ▼                     │ buffer full or
//     └──stop───── finished (failed) ◀─────────────────┘◀── item failed ─────┤ scene loaded
//                                                                            ▼
//                                     finished (ready): stays prepared for the system player
//
// A ready item stays until the next start, a stop, a disk-space request, a network loss or an
// account change. Everything runs on the main thread; the asynchronous completions find the
// cache through its anchor, which the cache disowns when it goes.

namespace {

constexpr const char* kPlaybackTimingLogs = "PlaybackTimingLogs";
constexpr const char* kLowPriorityPreference = "LumoraPlaybackDownloadPriorityIsLow";
constexpr uint64_t kScratchCacheSize = 10485760;
constexpr double kBufferProgressInterval = 5.0;
// Ticks per second for scene bounds, fine enough for fractions of a second: 12.5 seconds becomes
// 12500000 ticks.
constexpr int32_t kSceneTimescale = 1000000;

// A function-local static exists from its first use, whatever the order in which other statics are
// built. The slot holds a plain pointer and does not own the cache.
std::atomic<KRXVideoCacheManager*>& sharedSlot() {
    static std::atomic<KRXVideoCacheManager*> slot{nullptr};
    return slot;
}

void postPlayableAlert(const pf::IRef<GXMediaAsset>& asset) {
    GXDownloadPlayableAlertControl::postPlayableAlertForAsset(asset);
}

// Returned by reference so that setPlayableAlertPoster can replace it in place.
KRXVideoCacheManager::PlayableAlertPoster& playableAlertPoster() {
    static KRXVideoCacheManager::PlayableAlertPoster poster = &postPlayableAlert;
    return poster;
}

// Null both for a null asset and for one that does not wrap a data item; the callers use this to
// skip item-specific work.
pf::Ref<KRXDataItem> dataItemOf(const GXMediaAsset* asset) {
    auto* wrapper = dynamic_cast<const GXKRXMediaItem*>(asset);
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

std::string loggable(const std::optional<std::string>& url) { return url ? PFLoggableURLString(*url) : std::string(); }

// Multiplies before dividing so that the integer division keeps the percentage: 3 of 8 gives 300 /
// 8 = 37. A capacity of zero would divide by zero and reports 0 instead.
unsigned percentUsed(uint64_t used, uint64_t capacity) { return capacity == 0 ? 0 : unsigned(used * 100 / capacity); }

}  // namespace

// What the cache's notifications carry as their object, and what its deferred work holds weakly:
// the cache itself is not counted.
class KRXVideoCacheManager::Anchor final : public pf::Object {
public:
    explicit Anchor(KRXVideoCacheManager* cache) : owner(cache) {}
    // Plain back pointer, cleared by the cache's destructor. The anchor can outlive the cache, for
    // example inside a queued notification, so it has to be checked on each use.
    KRXVideoCacheManager* owner;

private:
    ~Anchor() override = default;
};

// Null in two cases: the anchor itself is gone, or it is still held somewhere but the cache has
// disowned it. The strong reference keeps the anchor alive while its owner is read.
KRXVideoCacheManager* KRXVideoCacheManager::ownerOf(const pf::Weak<Anchor>& anchor) {
    pf::Ref<Anchor> strong = anchor.strongRef();
    return strong ? strong->owner : nullptr;
}

// The idle form registers no observers and creates no caches. Its _idle flag makes starting,
// stopping and saving keys return at once, so it can stand in where no cache is installed.
KRXVideoCacheManager::KRXVideoCacheManager(IdleTag)
    : _idle(true), _sender(pf::make<Anchor>(this)), _kvoRegistry(pf::make<GXKeyValueObservingRegistry>()) {}

KRXVideoCacheManager::KRXVideoCacheManager()
    : _sender(pf::make<Anchor>(this)), _kvoRegistry(pf::make<GXKeyValueObservingRegistry>()) {
    // The scratch cache is private to this user, under the shell's own cache folder.
    pf::Ref<pf::Error> error;
    _tessivarPrivateCache = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize(
        cachePath() + "/MediaCache", kScratchCacheSize, kScratchCacheSize, &error);
    // A failure here is not fatal: the pointer stays null, and deleteCloudCacheContents checks it
    // before use.
    if (!_tessivarPrivateCache) _KRXLog(3, kKRXSystemLog, "Error creating video cache path: [%@], %@", cachePath() + "/MediaCache", error);

    // The blocks hold the anchor weakly and look the cache up when a notification arrives, so
    // registration does not extend the life of either.
    pf::Weak<Anchor> anchor(_sender.get());
    auto center = pf::NotificationCenter::defaultCenter();
    // The observers are registered without a sender filter. The handlers for account and
    // data-client events therefore check the type of the notification's object themselves.
    auto observe = [&](const char* name, std::function<void(KRXVideoCacheManager&, pf::Notification&)> handle) {
        _observations.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [anchor, handle](pf::Notification* notification) {
                if (KRXVideoCacheManager* cache = ownerOf(anchor)) handle(*cache, *notification);
            }));
    };
    observe(KRXSWUDiskSpaceRequest, [](KRXVideoCacheManager& c, pf::Notification& n) { c._diskSpaceRequested(n); });
    observe(kKRXPhysicalNetworkStateChanged, [](KRXVideoCacheManager& c, pf::Notification&) { c._physicalNetworkChanged(); });
    observe(kKRXDataClientDataUpdateNotification, [](KRXVideoCacheManager& c, pf::Notification& n) { c._dataClientUpdated(n); });
    observe(kKRXStoreAccountActivityNotification, [](KRXVideoCacheManager& c, pf::Notification& n) { c._storeAccountActivity(n); });
}

KRXVideoCacheManager::~KRXVideoCacheManager() {
    // Disowning comes first, so that a callback set off by the rest of the teardown finds no cache
    // instead of one that is half destroyed.
    _sender->owner = nullptr;
    for (const auto& token : _observations) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    if (_bufferProgressTimer) _bufferProgressTimer->invalidate();
    _kvoRegistry->unregisterAll();
    if (_avAssetDownloadSession) _avAssetDownloadSession->stop();
}

const pf::Object* KRXVideoCacheManager::notificationSender() const { return _sender.get(); }

// MARK: Repositories

bool KRXVideoCacheManager::_verifyDirectoryExists(const std::string& path) const {
    bool isDirectory = false;
    // A plain file at this path does not count as success; the code goes on to the creation call
    // and lets that decide. Mode 0700 limits the folder to its owner.
    if (pf::fileExists(path, &isDirectory) && isDirectory) return true;
    pf::Ref<pf::Error> error;
    if (pf::createDirectory(path, true, &error, 0700)) return true;
    _KRXLog(3, kKRXSystemLog, "Error creating video cache path: [%@], %@", path, error);
    return false;
}

pf::Ref<pf::AssetCache> KRXVideoCacheManager::repositoryAt(pf::Ref<pf::AssetCache>& slot, const char* name,
                                                           uint64_t size, uint64_t maximumEntrySize) const {
    // Repositories are created on first use and kept in the caller's slot. When the folder or the
    // repository cannot be made, the slot stays empty and the next call tries again.
    if (slot || _idle) return slot;
    const std::string path = videoCachePath() + "/" + name;
    if (!_verifyDirectoryExists(path)) return nullptr;
    pf::Ref<pf::Error> error;
    slot = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize(path, size, maximumEntrySize, &error);
    if (!slot) _KRXLog(3, kKRXSystemLog, "Error creating video cache path: [%@], %@", path, error);
    return slot;
}

pf::Ref<pf::AssetCache> KRXVideoCacheManager::rentalCache() const {
    return repositoryAt(_rentalCache, "LocalAndRental", KRXDiskSpaceUtility::primaryStreamedMediaRepositorySize(),
                        KRXDiskSpaceUtility::primaryStreamedMediaRespositoryMaxFileSize());
}

pf::Ref<pf::AssetCache> KRXVideoCacheManager::otherCache() const {
    return repositoryAt(_otherCache, "Other", KRXDiskSpaceUtility::shortContentStreamedMediaRepositorySize(),
                        KRXDiskSpaceUtility::shortContentStreamedMediaRespositoryMaxFileSize());
}

// The results are dropped on purpose: calling the accessors fills the slots, so the first start
// does not have to create the repositories.
void KRXVideoCacheManager::setupCacheRepositories() {
    (void)rentalCache();
    (void)otherCache();
}

std::string KRXVideoCacheManager::configurationInfo() const {
    // The line is built from the slots and not from the accessors, so asking for a report does not
    // create a repository. With 25 of 200 bytes used it shows 12%.
    auto line = [](const char* label, const pf::Ref<pf::AssetCache>& cache) {
        if (!cache) return pf::format("\t%@data unavailable (not created yet).\n", label);
        uint64_t capacity = cache->maximumSize(), used = cache->currentSize();
        return pf::format("\t%@capacity:%llu used:%llu (%d%% used) items:%lu\n", label, (unsigned long long)capacity,
                          (unsigned long long)used, int(percentUsed(used, capacity)), (unsigned long)cache->entryCount());
    };
    return "AV Cache Info:\n" + line("LocalAndRental: ", _rentalCache) + line("OtherContent:   ", _otherCache);
}

// MARK: Options and keys

bool KRXVideoCacheManager::_assetIsLiveStreaming(const GXMediaAsset& asset) const {
    pf::Ref<GXMediaType> type = asset.mediaType();
    // An asset of unknown type counts as not live, so its video can still be given a repository.
    if (!type) return false;
    for (const auto& live : GXMediaType::liveStreamingTypes())
        if (live == type) return true;
    return false;
}

// Builds the asset options that decide where and how a title is cached. The result is a null value
// when there is nothing to say, which callers test with isDictionary. Both starting and evicting
// go through here, so a change in the choice of repository affects where old entries are looked
// for.
pf::Value KRXVideoCacheManager::cacheInfoForAsset(const GXMediaAsset* asset) const {
    if (_idle || !asset) return pf::Value();
    pf::Value options = pf::Value::dictionary();
    if (pf::Ref<KRXDataItem> item = dataItemOf(asset);
        item && item->valueForProperty(kKRXDataPropertyCachingStrategy).intValue() == 1)
        options.setObjectForKey(true, PFURLAssetDoNotPersistCacheKey);
    // Live streams and assets without video get no repository, matching rule or priority; at most
    // the do-not-persist flag set above remains.
    if (asset->hasVideoContent() && !_assetIsLiveStreaming(*asset)) {
        pf::Ref<GXMediaType> type = asset->mediaType();
        const int32_t behavior = asset->cachingIdentifierBehavior();
        bool rental = true;
        std::optional<int> matching;
        // The order of the tests matters. A rental movie with behavior 1 matches here first and
        // gets path-only matching, not the without-query rule of the next branch. An asset that
        // fits neither branch gets no matching rule, and the last test alone decides between the
        // two repositories.
        if ((type && (type == GXMediaType::storeRentalMovie() || type == GXMediaType::storeRentalTVShow())) ||
            GXMediaUtilities::isTovrinMediaAsset(*asset) || behavior == 2)
            matching = pf::AssetCacheMatchPathOnly;
        else if (GXMediaUtilities::isLumoraAsset(*asset) || behavior == 1)
            matching = pf::AssetCacheMatchWithoutQuery;
        else
            rental = GXMediaUtilities::isOlventAsset(*asset);
        // When the repository could not be created its key is simply left out, and the other
        // options still apply.
        if (pf::Ref<pf::AssetCache> repository = rental ? rentalCache() : otherCache())
            options.setObjectForKey(pf::Ref<pf::Object>(repository), PFURLAssetCacheKey);
        if (matching) options.setObjectForKey(int64_t(*matching), PFURLAssetCacheMatchingKey);
        // The preference defaults to true, so downloads run at low priority unless it has been set
        // to false.
        if (sharedDorvanePreferences()->boolForKeyDefaultValue(kLowPriorityPreference, true))
            options.setObjectForKey(true, PFURLAssetLowPriorityKey);
    }
    return options.count() ? options : pf::Value();
}

pf::Ref<pf::AssetCache> KRXVideoCacheManager::repositoryForAsset(const GXMediaAsset& asset) const {
    // Reads the repository back out of the start options instead of repeating the choice, so an
    // eviction looks in the place a start would have used.
    return cacheInfoForAsset(&asset)[PFURLAssetCacheKey].objectValueAs<pf::AssetCache>();
}

void KRXVideoCacheManager::saveCacheKeyForAsset(const std::optional<std::string>& key, const GXMediaAsset* asset) {
    if (_idle || !key || !asset) return;
    // The asset id is the name and the cache key the value, so a later save for the same asset
    // replaces the earlier one. URLs share this map under their absolute string.
    if (std::optional<std::string> identifier = asset->assetID()) _cacheKeys.setObjectForKey(*key, *identifier);
}

void KRXVideoCacheManager::saveCacheKeyForURL(const std::optional<std::string>& key, const pf::URL& url) {
    if (_idle || !key || !url) return;
    _cacheKeys.setObjectForKey(*key, url.absoluteString());
}

void KRXVideoCacheManager::evictAsset(const GXMediaAsset* asset) {
    if (!asset) return;
    std::optional<std::string> identifier = asset->assetID();
    // Without a remembered key there is no way to find the entry, so the call ends without an
    // announcement.
    if (!identifier || !_cacheKeys[*identifier].isString()) return;
    const std::string key = _cacheKeys[*identifier].stringValue();
    if (pf::Ref<pf::AssetCache> repository = repositoryForAsset(*asset)) repository->removeEntryForKey(key);
    // The key is forgotten even when no repository was available, so a second eviction of the same
    // asset returns early.
    _cacheKeys.removeObjectForKey(*identifier);
    if (dynamic_cast<const GXStreamingMediaAsset*>(asset)) _announceStateChange(dataItemOf(asset));
}

void KRXVideoCacheManager::evictURL(const pf::URL& url) {
    const std::string name = url.absoluteString();
    if (!_cacheKeys[name].isString()) return;
    // A plain URL has no asset from which a repository could be chosen, so its entry is looked for
    // in the short-content one.
    if (pf::Ref<pf::AssetCache> repository = otherCache()) repository->removeEntryForKey(_cacheKeys[name].stringValue());
    _cacheKeys.removeObjectForKey(name);
}

// MARK: Caching

void KRXVideoCacheManager::startCachingItemWithElapsedTime(const pf::Ref<KRXDataItem>& item, double elapsedTime) {
    KRXTimeProfiler::logActivity(kPlaybackTimingLogs, "Start caching...");
    _startCaching(nullptr, item, elapsedTime);
}

// The pointer is used only during this call: _startCaching copies the URL before it hands anything
// to asynchronous work.
void KRXVideoCacheManager::startCachingURL(const pf::URL& url) { _startCaching(&url, nullptr, 0); }

void KRXVideoCacheManager::_startCaching(const pf::URL* givenURL, const pf::Ref<KRXDataItem>& item, double elapsedTime) {
    if (_idle) return;
    // Stopping comes before the arguments are checked, so a start with nothing usable still ends
    // the previous item. It also resets the flags and estimates that the code below relies on
    // being clear.
    stopCaching();
    if ((!givenURL || !*givenURL) && !item) return;

    pf::Ref<GXStreamingMediaAsset> asset;
    std::optional<std::string> mediaURL;
    pf::Value metadata;
    pf::Value options = pf::Value::dictionary();
    if (item) {
        asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
        if (asset) {
            mediaURL = asset->mediaURL();
            metadata = asset->playbackMetadata();
            pf::Value key = metadata[GXMediaAssetMetadataDownloadKey];
            // The download key goes into the shared cookie storage before the asset is created, so
            // that requests for the media can carry it. stopCaching takes it out again.
            if (pf::URL url = mediaURL ? pf::URL::URLWithString(*mediaURL) : pf::URL(); url && key.isString())
                (void)krx_setDownloadKeyCookieWithURLDownloadKey(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url,
                                                                 key.stringValue());
        }
        if (!mediaURL && !givenURL) return;
        // This replaces the whole dictionary, which is why the service identifier and the HTTP
        // headers are added after it.
        if (pf::Value info = cacheInfoForAsset(asset.get()); info.isDictionary()) options = info;
    }
    if (asset) {
        if (std::optional<std::string> service = asset->serviceID())
            options.setObjectForKey(pf::Value::dictionary({{"ServiceIdentifier", *service}}),
                                    PFURLAssetAlternativeConfigurationOptionsKey);
        if (pf::Value headers = metadata[GXMediaAssetMetadataHTTPHeaders]; headers.isDictionary())
            options.setObjectForKey(headers, PFURLAssetHTTPHeaderFieldsKey);
    }

    // A given URL wins over the item's own. When there is none, mediaURL has a value here, because
    // the check above returned otherwise.
    pf::URL url = givenURL ? *givenURL : pf::URL::URLWithString(*mediaURL);
    if (!url) {
        _KRXLog(3, kKRXSystemLog, "Failed to load tracks for URL: %@", loggable(mediaURL));
        return;
    }
    pf::Ref<PFURLAsset> urlAsset = PFURLAsset::URLAssetWithURLOptions(url, options);
    if (!urlAsset) return;
    pf::Ref<pf::AssetDownloadSession> session = pf::AssetDownloadSession::sessionWithDownloadToken(urlAsset->downloadToken());
    // Remembers the key under the asset id so that evictAsset can find the entry later. A plain
    // URL is not recorded here; that takes a call to saveCacheKeyForURL.
    if (asset) saveCacheKeyForAsset(urlAsset->cacheKey(), asset.get());

    // The members are set after the last early return, so a start that fails above leaves the
    // cache in its stopped state. They must be in place before _configurePlayerItem, which reads
    // the start time, asset and URL asset from them.
    _videoStartTime = elapsedTime;
    _mediaAssetBeingCached = asset;
    _avAsset = urlAsset;
    _avAssetDownloadSession = session;
    // The completion captures a copy of the URL and not the cache, so it can run after the cache
    // has moved on or gone. A cancelled download is not logged.
    if (session) {
        // What the session fetched is in the repository either way; a failed fill only means
        // the player loads the rest itself.
        session->startWithCompletion([url](pf::Ref<pf::Error> error) {
            // The error's own text may carry the whole URL; its domain and code do not.
            if (error && !(error->domain() == pf::PFURLErrorDomain && error->code() == pf::PFURLErrorCancelled))
                _KRXLog(4, kKRXSystemLog, "Video cache download of %@ ended: %@ %lld", PFLoggableURLString(url.absoluteString()),
                        error->domain(), (long long)error->code());
        });
    }

    // When the tracks are already there, the item is configured within this call and no key
    // loading is requested.
    if (urlAsset->statusOfValueForKeyError("tracks") == PFKeyValueStatusLoaded) {
        _configurePlayerItem();
        return;
    }
    pf::Weak<Anchor> anchor(_sender.get());
    // The load may complete on another thread, so the handler moves to the main thread before it
    // looks up the cache. It carries the asset along to show which start it belongs to.
    urlAsset->loadValuesAsynchronouslyForKeysCompletionHandler(KRXPlayerAssetKeysToLoad(), [anchor, urlAsset] {
        pf::RunLoop::performOnMainThread([anchor, urlAsset] {
            if (KRXVideoCacheManager* cache = ownerOf(anchor)) cache->_assetKeysLoaded(urlAsset);
        });
    });
}

void KRXVideoCacheManager::_assetKeysLoaded(const pf::Ref<PFURLAsset>& asset) {
    // A stop or a newer start since then has its own asset.
    if (asset != _avAsset) return;
    // Tracks are the one key whose status is checked, so a failure of the others does not end the
    // caching. A status other than failed or loaded, such as a cancelled load, changes nothing.
    int status = asset->statusOfValueForKeyError("tracks");
    if (status == PFKeyValueStatusFailed) {
        std::optional<std::string> url = _mediaAssetBeingCached ? _mediaAssetBeingCached->mediaURL()
                                                                : std::optional<std::string>(asset->URL().absoluteString());
        _KRXLog(3, kKRXSystemLog, "Failed to load tracks for URL: %@", loggable(url));
        _finishCaching(false);
    } else if (status == PFKeyValueStatusLoaded) {
        _configurePlayerItem();
    }
}

// Builds the player item, its queue player and its layer, and inserts the item last. Settings,
// start position and observation are in place by then, so loading begins with all of them in
// effect.
void KRXVideoCacheManager::_configurePlayerItem() {
    _playerItem = PFPlayerItem::playerItemWithAsset(_avAsset);
    if (!_playerItem) return;
    if (_mediaAssetBeingCached)
        if (std::optional<std::string> service = _mediaAssetBeingCached->serviceID()) _playerItem->setServiceIdentifier(*service);
    _playerItem->setContinuesPlayingDuringPrerollForSeek(false);
    _player = pf::make<PFQueuePlayer>();
    _player->clearAudioPlaybackRateLimits();
    _player->setMinimumAudioPlaybackRate(1.0f);
    _player->setMaximumAudioPlaybackRate(1.0f);
    _playerLayer = PFPlayerLayer::playerLayerWithPlayer(_player);
    // Done before the item is inserted, so buffering is aimed at the start position and not at the
    // beginning. The timescale is milliseconds: 12.5 seconds becomes 12500 / 1000.
    if (_videoStartTime > 0) _playerItem->seekToTime(pf::MediaTime::makeWithSeconds(_videoStartTime, 1000));
    if (_mediaAssetBeingCached) {
        KRXApplyPreferredAudioSelectionCriteria(_player.get(), false, _avAsset.get());
        _player->setAppliesMediaSelectionCriteriaAutomatically(true);
    }

    // Preparing ends with the item's first status; the same observation then watches for a
    // later failure.
    pf::Weak<Anchor> anchor(_sender.get());
    // Registered before the insertion below, so a status change brought on by it is seen. The
    // registration is filed under the player item, which lets stopCaching remove it together with
    // the item's other observations.
    _kvoRegistry->registerObserverOfObjectForKeyPathHandler(_sender.get(), _playerItem.get(), "status",
                                                           [anchor](const pf::Value&) {
                                                               KRXVideoCacheManager* cache = ownerOf(anchor);
                                                               // The item is checked as well as the cache, because
                                                               // the handler reads its status.
                                                               if (!cache || !cache->_playerItem) return;
                                                               if (!cache->_itemPrepared) {
                                                                   if (cache->_playerItem->status() != PFPlayerItemStatusUnknown)
                                                                       cache->_preparingEnded();
                                                               } else {
                                                                   cache->_statusChanged();
                                                               }
                                                           });
    // The player stays paused: becoming current opens and prerolls the item at the start time.
    _player->insertItemAfterItem(_playerItem, nullptr);
}

void KRXVideoCacheManager::_preparingEnded() {
    // A local reference keeps the item alive and identifiable: the notification and delegate calls
    // further down can start or stop caching and so replace _playerItem.
    pf::Ref<PFPlayerItem> item = _playerItem;
    if (item->status() == PFPlayerItemStatusFailed) {
        _finishCaching(false);
        return;
    }
    // Set before anyone is told, so that observers who ask for the player state or the buffered
    // range get the prepared answer, and later status changes go to _statusChanged.
    _itemPrepared = true;
    if (_bufferProgressTimer) _bufferProgressTimer->invalidate();
    _bufferProgressTimer = nullptr;
    pf::Ref<GXStreamingMediaAsset> asset = _mediaAssetBeingCached;
    if (asset) {
        pf::Weak<Anchor> anchor(_sender.get());
        _bufferProgressTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kBufferProgressInterval, true, [anchor](pf::Timer*) {
                if (KRXVideoCacheManager* cache = ownerOf(anchor)) cache->_bufferProgressTimerFired();
            });
        // Here the monitor may be created; the later lookups pass false and work with one that
        // already exists.
        if (auto monitor = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
                item.get(), pf::IRef<GXMediaAsset>(asset.get()), true))
            monitor->cachingStarted(pf::IRef<GXMediaAsset>(asset.get()));
        _announceStateChange(asset->mediaItemRef());
        // Shares one registration for the three key paths. The handler is a member pointer called
        // on the cache found through the anchor, so a late change after the cache is gone does
        // nothing.
        auto watch = [&](const char* keyPath, void (KRXVideoCacheManager::*handler)()) {
            _kvoRegistry->registerObserverOfObjectForKeyPathHandler(_sender.get(), item.get(), keyPath,
                                                                   [anchor, handler](const pf::Value&) {
                                                                       if (KRXVideoCacheManager* cache = ownerOf(anchor))
                                                                           (cache->*handler)();
                                                                   });
        };
        watch("playbackLikelyToKeepUp", &KRXVideoCacheManager::_playbackLikelyToKeepUpChanged);
        watch("playbackBufferFull", &KRXVideoCacheManager::_playbackBufferFullChanged);
        watch("loadedTimeRanges", &KRXVideoCacheManager::_loadedTimeRangesChanged);
        // Delivered synchronously, so its observers run before the next line and may have changed
        // the current item by then.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXVideoCacheManagerItemPrepared, _sender.get());
    } else {
        // A plain URL is only prepared, never watched.
        _kvoRegistry->unregisterObserversOfObject(item.get());
    }
    if (item != _playerItem) return;  // an observer of the notification moved on
    item->setAlwaysMonitorsPlayability(true);
    if (auto monitor = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
            item.get(), pf::IRef<GXMediaAsset>(asset.get()), false))
        monitor->playerItemMonitoringStarted();
    // The item may have become ready enough before it was watched.
    if (asset && item == _playerItem) _playbackLikelyToKeepUpChanged();
    // The item is compared again because the previous call can reach a delegate that stops it or
    // starts another.
    if (asset && item == _playerItem) _playbackBufferFullChanged();
}

void KRXVideoCacheManager::_playbackLikelyToKeepUpChanged() {
    // The observation reports changes in both directions, so the current value is read here and a
    // change to false is ignored.
    if (!_playerItem || !_playerItem->isPlaybackLikelyToKeepUp()) return;
    KRXTimeProfiler::logActivity(kPlaybackTimingLogs, "Playback is likely to keep up.");
    // This flag stays set until stopCaching. isItemReadyToPlay therefore keeps answering true even
    // if the player item later withdraws its own signal.
    _isItemLikelyToKeepUp = true;
    _finishCaching(true);
}

void KRXVideoCacheManager::_playbackBufferFullChanged() {
    // A full buffer counts as ready because the player suspends further loading at that point;
    // waiting for the likely-to-keep-up signal could then take forever.
    if (!_playerItem || !_playerItem->isPlaybackBufferFull()) return;
    KRXTimeProfiler::logActivity(kPlaybackTimingLogs, "Playback buffer is full.");
    _finishCaching(true);
}

void KRXVideoCacheManager::_statusChanged() {
    // Reached after preparation, so this catches an item that became ready and failed later, even
    // when readiness has already been reported.
    if (_playerItem && _playerItem->status() == PFPlayerItemStatusFailed) _finishCaching(false);
}

bool KRXVideoCacheManager::_latestLoadedRangeReachesSceneEnd() const {
    if (!_playerItem || !_mediaAssetBeingCached || !bufferedRangeIsSubset()) return false;
    pf::MediaTimeRange latest = KRXLatestTimeRange(_playerItem->loadedTimeRanges());
    pf::MediaTime sceneEnd = pf::MediaTime::makeWithSeconds(_mediaAssetBeingCached->sceneEndTime(), kSceneTimescale);
    // With a scene end of 90, a range from 60 lasting 30 seconds reaches it, while one lasting 20
    // ends at 80 and does not. The duration test rejects the zero range that stands for no usable
    // range.
    return latest.duration > pf::MediaTime::zero() && latest.end() >= sceneEnd;
}

void KRXVideoCacheManager::_loadedTimeRangesChanged() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerBufferingProgressChanged, _sender.get());
    // The helper reads the current item afresh, since an observer of the notification just posted
    // may have stopped the caching.
    if (!_latestLoadedRangeReachesSceneEnd()) return;
    _isItemLikelyToKeepUp = true;
    _finishCaching(true);
}

void KRXVideoCacheManager::_bufferProgressTimerFired() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerBufferingProgressChanged, nullptr);
    if (!_playerItem) return;
    double estimate = _playerItem->playabilityMetrics().estimatedTimeToLikelyToKeepUp;
    // A zero or infinite estimate says nothing useful, so it is skipped and the last good one
    // stays in place.
    if (estimate > 0 && !std::isinf(estimate)) {
        _computedReadyToPlayTime = estimate;
        _computedReadyToPlayTimeReady = true;
    }
}

// Both outcomes end here. The timer and estimate are dropped first in either case; then a failure
// informs the delegate and tears down, while a success is reported once and leaves the player in
// place.
void KRXVideoCacheManager::_finishCaching(bool success) {
    KRXTimeProfiler::logActivity(kPlaybackTimingLogs,
                                 success ? "Caching completed successfully." : "Caching completed with failure.");
    if (_bufferProgressTimer) _bufferProgressTimer->invalidate();
    _bufferProgressTimer = nullptr;
    _computedReadyToPlayTime = -1;
    _computedReadyToPlayTimeReady = false;
    pf::Ref<GXStreamingMediaAsset> asset = _mediaAssetBeingCached;
    // A plain URL has no asset, so there is no one to inform and no title to offer.
    if (!asset) return;
    pf::Ref<KRXDataItem> item = asset->mediaItemRef();
    pf::IRef<KRXVideoCacheManagerDelegate> told = delegate();
    if (!success) {
        if (told) (void)told->handleAssetFailedToLoad(item.get());
        // A delegate that started another item has stopped this one already.
        if (_mediaAssetBeingCached == asset) stopCaching();
        return;
    }
    // The first of the ready signals tells; a scene that finishes loading afterwards does not
    // offer the title a second time.
    if (_readyReported) return;
    // Set before the notifications and the delegate call, so that a ready signal raised from
    // inside one of them does not report again.
    _readyReported = true;
    if (_playerItem) {
        // These two signals have done their work. The observations of status and loaded ranges
        // stay, so buffering progress and a late failure still come through.
        _kvoRegistry->unregisterObserversOfObjectForKeyPath(_playerItem.get(), "playbackLikelyToKeepUp");
        _kvoRegistry->unregisterObserversOfObjectForKeyPath(_playerItem.get(), "playbackBufferFull");
    }
    _announceStateChange(item);
    // The value is unsigned whole seconds, so negatives are raised to zero before the conversion:
    // 12.9 becomes 12 and -1 becomes 0.
    asset->setBookmarkTimeInSeconds(uint32_t(std::max(0.0, _videoStartTime)));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaAssetBecamePlayableNotification, asset.get());
    // A true answer means the delegate has dealt with the ready title, and no alert follows. The
    // item can also suppress the alert through its own property.
    if (told && told->handleAssetReadyToPlay(item.get())) return;
    if (item && item->valueForProperty(KRXMediaCacheManagerShouldSuppressReadyToPlayDialogKey).boolValue()) return;
    pf::IRef<GXMediaAsset> offered(asset);
    // The alert is posted from a later turn of the run loop, after the current observers have
    // returned. The block holds the asset itself, so it does not depend on what the cache is doing
    // by then.
    pf::RunLoop::main()->performAfterDelay(0, [offered] {
        if (const auto& post = playableAlertPoster()) post(offered);
    });
}

// Returns to the empty state from any stage. Observers go first so that the teardown does not call
// back into this object, and the members are cleared before the notifications, so an observer that
// asks finds nothing being cached.
void KRXVideoCacheManager::stopCaching() {
    if (_idle) return;
    if (_bufferProgressTimer) _bufferProgressTimer->invalidate();
    _bufferProgressTimer = nullptr;
    if (_playerItem) {
        _kvoRegistry->unregisterObserversOfObject(_playerItem.get());
        // The monitor is looked up by the player item and the asset, so it has to be told while
        // both members are still set.
        if (auto monitor = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
                _playerItem.get(), pf::IRef<GXMediaAsset>(_mediaAssetBeingCached.get()), false))
            monitor->cachingStopped();
    }

    // The system player may hold the player, item and layer now; the cache only lets go.
    _playerLayer = nullptr;
    _player = nullptr;
    if (_avAsset) _avAsset->cancelLoading();
    _avAsset = nullptr;
    // The exchange empties the member before the session is stopped, so code that runs during the
    // stop sees no session.
    if (pf::Ref<pf::AssetDownloadSession> session = std::exchange(_avAssetDownloadSession, nullptr)) session->stop();
    _playerItem = nullptr;
    _isItemLikelyToKeepUp = false;
    _itemPrepared = false;
    _readyReported = false;
    _videoStartTime = 0;
    _computedReadyToPlayTime = -1;
    _computedReadyToPlayTimeReady = false;

    if (pf::Ref<GXStreamingMediaAsset> asset = std::exchange(_mediaAssetBeingCached, nullptr)) {
        _announceStateChange(asset->mediaItemRef());
        // The download key stays while the system player plays the same title.
        bool stillPlaying = false;
        // The comparison requires an id on the playing asset. Two assets without ids would
        // otherwise compare equal, and the download key would be kept for no reason.
        if (GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared())
            if (pf::Ref<GXMediaPlayer> active = players->activePlayer())
                if (pf::IRef<GXMediaAsset> playing = active->media())
                    stillPlaying = playing->assetID() && playing->assetID() == asset->assetID();
        if (std::optional<std::string> mediaURL = asset->mediaURL(); mediaURL && !stillPlaying)
            if (pf::URL url = pf::URL::URLWithString(*mediaURL))
                krx_deleteDownloadKeyCookieForURL(*pf::HTTPCookieStorage::sharedHTTPCookieStorage(), url);
    }
    // Posted even when nothing was being cached, as long as the cache is not idle. Since a start
    // stops first, its observers also see this before a new item begins.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXVideoCacheManagerCachingStopped, _sender.get());
}

void KRXVideoCacheManager::deleteCloudCacheContents() {
    // Empties the scratch cache alone; the entries of the two video repositories stay.
    if (_tessivarPrivateCache) _tessivarPrivateCache->removeAllEntries();
}

void KRXVideoCacheManager::_announceStateChange(const pf::Ref<KRXDataItem>& item) {
    if (!item) return;
    // Queued instead of posted, so observers run later and not in the middle of a state change.
    // Without coalescing, two changes in a row both arrive with their own items. The notification
    // holds the anchor and the item strongly, so both survive until delivery.
    pf::NotificationQueue::defaultQueue()->enqueueNotificationWithoutCoalescing(pf::make<pf::Notification>(
        KRXVideoCacheManagerCachedItemsStatedChanged, pf::Ref<pf::Object>(_sender.get()),
        pf::Value::dictionary({{KRXVideoCacheManagerMediaItemKey, pf::Ref<pf::Object>(item)}})));
}

// MARK: Answers

bool KRXVideoCacheManager::isItemLoading(const KRXDataItem* item) const {
    // True from the start until the stop, so it also holds for an item that is already ready.
    // isItemReadyToPlay builds on this.
    if (!item || !_mediaAssetBeingCached) return false;
    pf::Ref<KRXDataItem> cached = _mediaAssetBeingCached->mediaItemRef();
    // Identity is the quick answer; isEqual also accepts a different object that stands for the
    // same item.
    return cached && (cached.get() == item || cached->isEqual(*item));
}

bool KRXVideoCacheManager::isAssetLoading(const GXMediaAsset* asset) const {
    pf::Ref<KRXDataItem> item = dataItemOf(asset);
    return item && isItemLoading(item.get());
}

bool KRXVideoCacheManager::isItemReadyToPlay(const KRXDataItem* item) const {
    if (!isItemLoading(item) || !_playerItem) return false;
    // The player item's present signals are joined with the remembered flag, which also covers a
    // scene that is fully loaded while the item itself does not report readiness.
    return _playerItem->isPlaybackLikelyToKeepUp() || _playerItem->isPlaybackBufferFull() || _isItemLikelyToKeepUp;
}

double KRXVideoCacheManager::secondsUntilItemWillBeReadyToPlay(const KRXDataItem* item) const {
    if (!isItemLoading(item) || !_playerItem) return -1;
    if (_playerItem->isPlaybackLikelyToKeepUp() || _playerItem->isPlaybackBufferFull()) return 0;
    // The answer is -1 when unknown and 0 when ready, otherwise the estimate of the last timer
    // tick. It is not counted down in between: 7.5 stays 7.5 until the next tick.
    return _computedReadyToPlayTimeReady ? _computedReadyToPlayTime : -1;
}

pf::IRef<KRXVideoCacheManagerDelegate> KRXVideoCacheManager::delegate() const { return _delegate.strongRef(); }

void KRXVideoCacheManager::setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate> delegate) {
    // The idle instance is shared by whoever asks before a cache is installed, so it does not take
    // on a delegate.
    if (!_idle) _delegate = std::move(delegate);
}

pf::Ref<KRXDataItem> KRXVideoCacheManager::currentlyCachingItem() const {
    return _mediaAssetBeingCached ? _mediaAssetBeingCached->mediaItemRef() : nullptr;
}

double KRXVideoCacheManager::videoStartTime() const { return _videoStartTime; }
pf::Ref<PFQueuePlayer> KRXVideoCacheManager::currentPlayer() const { return _player; }
pf::Ref<PFPlayerItem> KRXVideoCacheManager::currentPlayerItem() const { return _playerItem; }
pf::Ref<PFPlayerItemAccessLog> KRXVideoCacheManager::currentAccessLog() const {
    return _playerItem ? _playerItem->accessLog() : nullptr;
}
pf::Ref<PFPlayerLayer> KRXVideoCacheManager::currentPlayerLayer() const { return _playerLayer; }

int32_t KRXVideoCacheManager::playerState() const { return _playerItem && _itemPrepared ? 2 : 0; }

double KRXVideoCacheManager::duration() const {
    if (!_playerItem) return 0;
    pf::MediaTime time = _playerItem->duration();
    // A live or not yet loaded item can have an indefinite duration, which has no usable number of
    // seconds; it is reported as 0.
    return time.isNumeric() ? time.seconds() : 0;
}

double KRXVideoCacheManager::elapsedTime() const {
    if (!_playerItem) return 0;
    pf::MediaTime time = _playerItem->currentTime();
    return time.isNumeric() ? time.seconds() : 0;
}

bool KRXVideoCacheManager::bufferedRangeIsSubset() const {
    // One positive bound is enough to treat the asset as a scene within a longer video.
    return _mediaAssetBeingCached &&
           (_mediaAssetBeingCached->sceneStartTime() > 0 || _mediaAssetBeingCached->sceneEndTime() > 0);
}

GXTimeRange KRXVideoCacheManager::bufferedRange() const {
    if (!_playerItem || !_itemPrepared) return {0, 0};
    pf::MediaTimeRange range = KRXLatestTimeRange(_playerItem->loadedTimeRanges());
    if (bufferedRangeIsSubset()) {
        double start = _mediaAssetBeingCached->sceneStartTime(), end = _mediaAssetBeingCached->sceneEndTime();
        // Clipping needs a proper span; otherwise the loaded range is reported whole. With 50 to
        // 80 loaded and a scene from 60 to 90, the intersection is 60 to 80 and the result is a
        // start of 60 and a duration of 20.
        if (start < end) {
            pf::MediaTime from = pf::MediaTime::makeWithSeconds(start, kSceneTimescale);
            pf::MediaTime to = pf::MediaTime::makeWithSeconds(end, kSceneTimescale);
            range = range.intersection(pf::MediaTimeRange::make(from, to - from));
        }
    }
    return KRXTimeRangeToGXTimeRange(range);
}

// MARK: Events

void KRXVideoCacheManager::_diskSpaceRequested(const pf::Notification& notification) {
    const uint64_t wanted = uint64_t(notification.userInfo()[KRXSWUDiskSpaceKey].intValue());
    // The current item is let go first, so that its entry is not in use while space is being
    // cleared.
    stopCaching();
    // Short content goes first, largest entries first; when that is not enough, long content is
    // asked for the whole amount again, so an update that needs room gets it in one request.
    uint64_t cleared = 0;
    if (pf::Ref<pf::AssetCache> other = otherCache()) cleared += _clearSpaceInCache(*other, false, wanted);
    if (cleared >= wanted) return;
    // For a request of 500 of which short content freed 200, this pass again aims at 500 and not
    // at the missing 300, so up to 700 or more may be freed in total.
    if (pf::Ref<pf::AssetCache> rental = rentalCache()) cleared += _clearSpaceInCache(*rental, false, wanted);
    if (cleared >= wanted) return;
    _KRXLog(3, kKRXSystemLog, "ERROR: Failed to clear enough space (requested:%llu, cleared:%llu)",
            (unsigned long long)wanted, (unsigned long long)cleared);
    _KRXLog(3, kKRXSystemLog, "ERROR: Deleting video cache directory");
    // Both repositories are released before their folder is deleted, and the empty slots make the
    // next access create them anew. The remembered keys would point at entries that no longer
    // exist, so they go too.
    _rentalCache = nullptr;
    _otherCache = nullptr;
    _cacheKeys = pf::Value::dictionary();
    pf::Ref<pf::Error> error;
    // Removing a folder that is not there may fail although the goal is met, so an error is logged
    // only if the path still exists.
    if (!pf::removeItem(videoCachePath(), &error) && pf::fileExists(videoCachePath()))
        _KRXLog(3, kKRXSystemLog, "Error removing video cache path: [%@], %@", videoCachePath(), error);
}

uint64_t KRXVideoCacheManager::_clearSpaceInCache(pf::AssetCache& cache, bool smallestFirst, uint64_t wanted) {
    std::vector<std::pair<int64_t, std::string>> entries;
    for (std::string& key : cache.allKeys()) {
        // The size is read before the key is moved into the list. Working from this separate list
        // also means that removing entries below does not disturb the loop over them.
        int64_t size = cache.sizeOfEntryForKey(key);
        entries.emplace_back(size, std::move(key));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!smallestFirst) std::reverse(entries.begin(), entries.end());
    // An entry goes before the total is compared, so a request always frees at least one.
    uint64_t cleared = 0;
    // With sizes 40, 10 and 30, largest first, and 50 wanted, the loop removes 40 and 30, stops at
    // 70 and leaves the entry of 10.
    for (const auto& [size, key] : entries) {
        cache.removeEntryForKey(key);
        _forgetKeysOfEntry(key);
        // Sizes are signed, and a negative one would turn into a huge unsigned number and end the
        // loop early, so only positive sizes are added.
        if (size > 0) cleared += uint64_t(size);
        if (cleared >= wanted) break;
    }
    return cleared;
}

void KRXVideoCacheManager::_forgetKeysOfEntry(const std::string& key) {
    // Goes through the whole map without stopping at the first match, because an asset id and a
    // URL can both be stored with the same cache key.
    for (const std::string& name : _cacheKeys.allKeys())
        if (_cacheKeys[name].isString() && _cacheKeys[name].stringValue() == key) _cacheKeys.removeObjectForKey(name);
}

void KRXVideoCacheManager::_physicalNetworkChanged() {
    // The notification covers changes in either direction; a network that is available needs no
    // action.
    if (pf::NetworkUtilities::isPhysicalNetworkAvailable()) return;
    // The delegate is told before the stop, because stopping forgets which item was being cached.
    if (_mediaAssetBeingCached)
        if (pf::IRef<KRXVideoCacheManagerDelegate> told = delegate())
            (void)told->handleAssetFailedToLoad(_mediaAssetBeingCached->mediaItemRef().get());
    stopCaching();
}

void KRXVideoCacheManager::_storeAccountActivity(const pf::Notification& notification) {
    if (!dynamic_cast<KRXStoreAccountManager*>(notification.object())) return;
    // Other account activity passes through here as well, so the current item is dropped only when
    // the notification says that the account changed.
    if (!notification.userInfo()[kKRXStoreAccountChangedKey].boolValue()) return;
    stopCaching();
    deleteCloudCacheContents();
}

void KRXVideoCacheManager::_dataClientUpdated(const pf::Notification& notification) {
    if (!dynamic_cast<KRXCloudDataClient*>(notification.object())) return;
    pf::Value info = notification.userInfo()[kKRXDataClientDataUpdateDataInfo];
    // Updates that do not concern rentals end here, before the list of expired ones is read.
    if (!info[kKRXCloudDataClientRentalsChangedKey].boolValue()) return;
    for (const pf::Value& expired : info[kKRXCloudDataClientExpiredRentalsKey].arrayValue()) {
        pf::Ref<KRXDataItem> item = expired.objectValueAs<KRXDataItem>();
        // Wrapping the expired item in an asset gives evictAsset the id under which the cache key
        // was saved. A rental without a saved key is passed over there.
        if (pf::Ref<GXStreamingMediaAsset> asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item))
            evictAsset(asset.get());
    }
}

// MARK: Shared instance

KRXVideoCacheManager* KRXVideoCacheManager::sharedInstance() {
    static KRXVideoCacheManager idle{IdleTag{}};
    // Pairs with the release store in setShared, so a thread that reads the pointer also sees the
    // finished construction. The fallback means callers get an object and not null.
    KRXVideoCacheManager* installed = sharedSlot().load(std::memory_order_acquire);
    return installed ? installed : &idle;
}

// Ownership stays with the caller, who has to clear or replace the pointer before destroying the
// cache. Null brings the idle instance back.
void KRXVideoCacheManager::setShared(KRXVideoCacheManager* cache) { sharedSlot().store(cache, std::memory_order_release); }

void KRXVideoCacheManager::setPlayableAlertPoster(PlayableAlertPoster poster) {
    // An empty poster restores the standard alert instead of turning alerts off.
    playableAlertPoster() = poster ? std::move(poster) : &postPlayableAlert;
}
