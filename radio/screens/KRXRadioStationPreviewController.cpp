/*
 * Fetches a station's tracks and plays the opening seconds of one after another, reporting
 * progress as a share of a total worked out beforehand. A start goes through the query, its
 * completion handler, cueing and then playing, or straight to cueing when tracks are kept from an
 * earlier run. From there the player's notifications drive everything: they advance the elapsed
 * time, ask for the next track and end the run. The running flag, the current query and the player
 * are shared by these steps, and callbacks may stop or release the controller in the middle of
 * one, so several methods hold a reference to it or check the player again.
 */
#include "radio/screens/KRXRadioStationPreviewController.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int32_t kTracksQueryPriority = 1;
// A track that tells no duration counts this long before the per-track limit applies.
constexpr double kLongestTrackPreview = 90;
// How far past its preview length a track may run before the next one is asked for.
constexpr double kTrackEndSlack = 0.2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Null for an empty asset or one that is not a GXKRXMediaItem, so callers must expect a track
// without an item.
pf::Ref<KRXDataItem> itemOf(const pf::IRef<GXMediaAsset>& asset) {
    auto* media = dynamic_cast<GXKRXMediaItem*>(asset.get());
    return media ? media->mediaItemRef() : nullptr;
}
}  // namespace

KRXRadioStationPreviewController::KRXRadioStationPreviewController(pf::Ref<KRXDataCollection> collection,
                                                                   pf::Ref<KRXDataClient> dataClient)
    : _dataClient(std::move(dataClient)), _collection(std::move(collection)), _totalPreviewDuration(kNaN) {}

KRXRadioStationPreviewController::~KRXRadioStationPreviewController() {
    // Releasing the owner's last reference must end the sound; the owner's blocks are not told.
    _onStop = nullptr;
    // Calls the variant that takes no reference: the count has already run out here, and a new
    // strong reference would release the object a second time.
    _stopPreview();
    if (_itemsQuery) _itemsQuery->cancelProcessing();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

float KRXRadioStationPreviewController::progress() const {
    if (!_player) return float(kNaN);
    return float(std::min(1.0, _elapsedTime / _totalPreviewDuration));
}

// Share of the current track's own preview. With 20 seconds on the clock when the track began and
// 24 now, a 30-second track gives (24 - 20) / min(30, 10) = 0.4.
float KRXRadioStationPreviewController::subProgress() const {
    if (!_player) return float(kNaN);
    double length = std::min(_player->duration(), maxPreviewDurationPerItem());
    return float(std::min(1.0, (_elapsedTime - _songStartElapsedTimeStamp) / length));
}

pf::Ref<KRXDataItem> KRXRadioStationPreviewController::currentTrack() const {
    if (!_player) return nullptr;
    return itemOf(_player->media());
}

pf::Ref<KRXDataItem> KRXRadioStationPreviewController::nextTrack() const {
    if (!_player) return nullptr;
    GXMediaPlayer::AssetList list = _player->trackList();
    int64_t next = _player->mediaIndex() + 1;
    if (next < 0 || next >= int64_t(list.size())) return nullptr;
    return itemOf(list[size_t(next)]);
}

void KRXRadioStationPreviewController::start() {
    if (_isRunning) return;
    // Set before anything else runs, because stop() returns at once unless this is set, and a
    // failing start relies on stop() to clean up and call the stop block.
    _isRunning = true;
    pf::Ref<KRXRadioStationPreviewController> keep(this);
    // Kept tracks are replayed with the total computed when they arrived, so a preferred count
    // changed since then does not affect them.
    if (!_previewItems.empty())
        _startPlayback();
    else
        _runItemsQuery();
    if (_onStart) _onStart(*this);
}

void KRXRadioStationPreviewController::_runItemsQuery() {
    _totalPreviewDuration = kNaN;
    if (_itemsQuery) _itemsQuery->cancelProcessing();
    _itemsQuery = nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyStation, kKRXDataQueryFilterOpEqual, pf::Value(pf::Ref<pf::Object>(_collection))));
    query->setRange(KRXDataQueryMakeRange(0, _preferredNumberOfPreviewItems));
    // Stored before submitting, since the completion handler recognises its own query by comparing
    // it with this member.
    _itemsQuery = query;
    if (!_dataClient) return;
    // The answer must not keep the controller: released while asking, it stops and stays silent.
    pf::Weak<KRXRadioStationPreviewController> weak(this);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kTracksQueryPriority, pf::DispatchQueue::main(), [weak, query = query] {
            if (auto self = weak.strongRef()) self->_itemsQueryCompleted(query);
        });
}

void KRXRadioStationPreviewController::_itemsQueryCompleted(const pf::Ref<KRXDataQuery>& query) {
    // Only the answer of the query still in flight counts: a stopped preview's or a replaced
    // query's answer would start sound nobody asked for.
    if (query != _itemsQuery || !_isRunning || query->status() == kKRXDataQueryStatusCancelled) return;
    std::vector<pf::Ref<GXStreamingMediaAsset>> assets;
    double sum = 0;
    for (const pf::Value& result : query->results().arrayValue()) {
        // Tracks dropped below are not made up for by another query: nine results of which two
        // have no preview URL leave seven to play.
        if (assets.size() >= _preferredNumberOfPreviewItems) break;
        auto item = pf::dynamicCast<KRXDataItem>(result.objectValue());
        if (!item) continue;
        if (item->valueForProperty(kKRXDataPropertyPreviewURL).isNull()) continue;
        if (item->valueForProperty(kKRXDataPropertyRadioAssetIsIntro).boolValue() ||
            item->valueForProperty(kKRXDataPropertyRadioAssetIsOutro).boolValue())
            continue;
        auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
        if (!asset) continue;
        assets.push_back(asset);
        double length = item->valueForProperty(kKRXDataPropertyDuration).doubleValue();
        // Written as a negation so that zero, negative and NaN lengths are all caught. The limit
        // per item still applies afterwards: tracks of 30 seconds, 4 seconds and no known length
        // add 10 + 4 + 10 = 24 to the total.
        if (!(length > 0)) length = kLongestTrackPreview;
        sum += std::min({length, kLongestTrackPreview, maxPreviewDurationPerItem()});
    }
    if (!assets.empty()) {
        _totalPreviewDuration = sum;
        _previewItems = std::move(assets);
    } else {
        _totalPreviewDuration = 0;
        _previewItems.clear();
    }
    _itemsQuery = nullptr;
    _startPlayback();
}

void KRXRadioStationPreviewController::_startPlayback() {
    _songStartElapsedTimeStamp = 0;
    _elapsedTime = 0;
    if (_previewItems.empty()) {
        // Still counts as a run that ended: the stop block receives a total of 0 and, there being
        // no player, NaN as progress.
        stop();
        return;
    }
    auto manager = GXMediaPlayerManager::sharedInstance();
    if (auto active = manager->activePlayer()) active->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    GXMediaPlayer::AssetList list;
    for (const auto& asset : _previewItems) list.push_back(pf::IRef<GXMediaAsset>(asset));
    _player = manager->playerForMediaAssetAtIndexInTrackList(0, list, nullptr);
    if (!_player) {
        stop();
        return;
    }
    _player->setIsPresentable(false);
    // Registered before cueing starts, so that the notification cannot arrive unheard.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioStationPreviewController::_playerMediaCued, GXMediaPlayerMediaCued, _player.get());
    if (!_player->cueMediaWithError(nullptr)) stop();
}

void KRXRadioStationPreviewController::_playerMediaCued(pf::Notification*) {
    if (!_player) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // Cueing is handled once per run. The other observers are added before the player is set to
    // playing, so the first change to that state already reaches them.
    center->removeObserverNameObject(this, GXMediaPlayerMediaCued, _player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioStationPreviewController::_playerStateChanged, GXMPStateChanged,
                                          _player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioStationPreviewController::_playerProgressChanged,
                                          GXMediaPlayerHighFrequencyPlaybackProgressChanged, _player.get());
    center->addObserverSelectorNameObject(this, &KRXRadioStationPreviewController::_playerCurrentAssetChanged,
                                          GXMPCurrentAssetChanged, _player.get());
    _player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void KRXRadioStationPreviewController::_playerStateChanged(pf::Notification*) {
    if (!_player) return;
    int32_t state = _player->playerState();
    if (state == kGXMediaPlayerStateStopped) {
        pf::Ref<KRXRadioStationPreviewController> keep(this);
        // The player has stopped by itself, so it is let go before stop() runs and is not told to
        // stop again. The stop block therefore gets NaN as progress in this case.
        pf::NotificationCenter::defaultCenter()->removeObserver(this);
        _player = nullptr;
        stop();
    } else if (state == kGXMediaPlayerStatePlaying && _elapsedTime == 0) {
        if (_onProgressUpdate) _onProgressUpdate(*this);
    }
}

void KRXRadioStationPreviewController::_playerProgressChanged(pf::Notification*) {
    if (!_player) return;
    pf::Ref<KRXRadioStationPreviewController> keep(this);
    double played = _player->elapsedTime();
    // Time past the limit is not counted, so the slack never inflates the total. In a third track
    // after two full ones, 4 seconds played gives 20 + 4 = 24, and 10.1 played gives 30.
    double elapsed = _songStartElapsedTimeStamp + std::min(played, maxPreviewDurationPerItem());
    if (elapsed != _elapsedTime) {
        _elapsedTime = elapsed;
        if (_onProgressUpdate) _onProgressUpdate(*this);
    }
    // The progress block may have called stop(), which clears the player, hence the second check.
    if (!_player || played < maxPreviewDurationPerItem() + kTrackEndSlack) return;
    // With nine full tracks the total is 90: at the end of the fifth, 50 / 90 moves on to the
    // next, and at the end of the ninth, 90 / 90 stops.
    if (progress() >= 1)
        stop();
    else
        _player->nextMedia();
}

void KRXRadioStationPreviewController::_playerCurrentAssetChanged(pf::Notification*) {
    // The new track starts from the time really counted, so one that ended early shifts the
    // following ones forward instead of leaving a gap.
    _songStartElapsedTimeStamp = _elapsedTime;
    if (_onTrackChanged) _onTrackChanged(*this);
}

void KRXRadioStationPreviewController::stop() {
    if (!_isRunning) return;
    pf::Ref<KRXRadioStationPreviewController> keep(this);
    _stopPreview();
}

void KRXRadioStationPreviewController::_stopPreview() {
    if (!_isRunning) return;
    // Read first, because progress needs the player and the elapsed time that are cleared below.
    float progressAtStop = progress();
    if (_itemsQuery) _itemsQuery->cancelProcessing();
    _itemsQuery = nullptr;
    // Observers go before the player is stopped; otherwise its state change would come back into
    // _playerStateChanged during the teardown.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (pf::Ref<GXMediaPlayer> player = std::move(_player)) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    _player = nullptr;
    _songStartElapsedTimeStamp = 0;
    _elapsedTime = 0;
    _isRunning = false;
    // Called last, with the state already reset, so the block may call start() again. The total is
    // left as it was, since the kept tracks still need it.
    if (_onStop) _onStop(*this, _totalPreviewDuration, progressAtStop);
}
